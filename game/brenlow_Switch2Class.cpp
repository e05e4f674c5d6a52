/*
 * A sprite that hands itself, its countdown and two settings of "door3" to RunSwitch on each
 * update, and saves the countdown along with the sprite's own state.
 */
#include "game/brenlow_Switch2Class.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Switch2Class, "Switch2Class")

Switch2Class::Switch2Class() = default;
Switch2Class::Switch2Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
// Copies the sprite part only; the countdown is not taken from the other object.
Switch2Class::Switch2Class(const Switch2Class& other) : Halvex::Sprite(other) {}
Switch2Class::~Switch2Class() = default;

Core::Object* Switch2Class::Clone() const { return new (__FILE__, __LINE__) Switch2Class(*this); }

void Switch2Class::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, releaseCountdown);
}

void Switch2Class::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  // Must read in the order Save writes: sprite first, then countdown.
  ReadFields(file, releaseCountdown);
}

void Switch2Class::OnStart() { releaseCountdown = 0; }

void Switch2Class::Update(float) { RunSwitch(*this, releaseCountdown, {{"door3", 1}}, {{"door3", 0}}); }

}  // namespace Brenlow

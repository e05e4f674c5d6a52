/*
 * A switch sprite for "door3a": its countdown is reset on start, passed to RunSwitch on each
 * update and kept in the save data behind the sprite's fields.
 */
#include "game/brenlow_Switch4Class.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Switch4Class, "Switch4Class")

Switch4Class::Switch4Class() = default;
Switch4Class::Switch4Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Switch4Class::Switch4Class(const Switch4Class& other) : Halvex::Sprite(other) {}
Switch4Class::~Switch4Class() = default;

// The copy constructor hands over only the sprite part, so a clone does not inherit a running
// countdown.
Core::Object* Switch4Class::Clone() const { return new (__FILE__, __LINE__) Switch4Class(*this); }

void Switch4Class::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, releaseCountdown);
}

void Switch4Class::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, releaseCountdown);
}

void Switch4Class::OnStart() { releaseCountdown = 0; }

// The frame time is ignored, so the countdown is not scaled by it.
void Switch4Class::Update(float) { RunSwitch(*this, releaseCountdown, {{"door3a", 1}}, {{"door3a", 0}}); }

}  // namespace Brenlow

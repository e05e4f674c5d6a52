/*
 * A switch sprite over two doors that move in opposition: each update passes RunSwitch one list
 * with "door4a" at 0 and "door4b" at 1, and a second list with both values swapped.
 */
#include "game/brenlow_Switch3Class.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Switch3Class, "Switch3Class")

Switch3Class::Switch3Class() = default;
Switch3Class::Switch3Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Switch3Class::Switch3Class(const Switch3Class& other) : Halvex::Sprite(other) {}
Switch3Class::~Switch3Class() = default;

Core::Object* Switch3Class::Clone() const { return new (__FILE__, __LINE__) Switch3Class(*this); }

void Switch3Class::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  // The countdown follows the sprite's data, and Load relies on that order.
  WriteFields(file, releaseCountdown);
}

void Switch3Class::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, releaseCountdown);
}

// A start discards any count left from before.
void Switch3Class::OnStart() { releaseCountdown = 0; }

void Switch3Class::Update(float) { RunSwitch(*this, releaseCountdown, {{"door4a", 0}, {"door4b", 1}}, {{"door4a", 1}, {"door4b", 0}}); }

}  // namespace Brenlow

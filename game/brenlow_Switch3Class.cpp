#include "game/brenlow_Switch3Class.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Switch3Class, "Switch3Class")

Switch3Class::Switch3Class() = default;
Switch3Class::Switch3Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Switch3Class::Switch3Class(const Switch3Class& other) = default;
Switch3Class::~Switch3Class() = default;

Core::Object* Switch3Class::Clone() const { return new (__FILE__, __LINE__) Switch3Class(*this); }

}  // namespace Brenlow

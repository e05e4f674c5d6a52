#include "game/brenlow_Switch2Class.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Switch2Class, "Switch2Class")

Switch2Class::Switch2Class() = default;
Switch2Class::Switch2Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Switch2Class::Switch2Class(const Switch2Class& other) = default;
Switch2Class::~Switch2Class() = default;

Core::Object* Switch2Class::Clone() const { return new (__FILE__, __LINE__) Switch2Class(*this); }

}  // namespace Brenlow

#include "game/brenlow_SwitchClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SwitchClass, "SwitchClass")

SwitchClass::SwitchClass() = default;
SwitchClass::SwitchClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
SwitchClass::SwitchClass(const SwitchClass& other) = default;
SwitchClass::~SwitchClass() = default;

Core::Object* SwitchClass::Clone() const { return new (__FILE__, __LINE__) SwitchClass(*this); }

}  // namespace Brenlow

#include "game/brenlow_PickClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(PickClass, "PickClass")

PickClass::PickClass() = default;
PickClass::PickClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
PickClass::PickClass(const PickClass& other) = default;
PickClass::~PickClass() = default;

Core::Object* PickClass::Clone() const { return new (__FILE__, __LINE__) PickClass(*this); }

}  // namespace Brenlow

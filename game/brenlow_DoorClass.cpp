#include "game/brenlow_DoorClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(DoorClass, "DoorClass")

DoorClass::DoorClass() = default;
DoorClass::DoorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
DoorClass::DoorClass(const DoorClass& other) = default;
DoorClass::~DoorClass() = default;

Core::Object* DoorClass::Clone() const { return new (__FILE__, __LINE__) DoorClass(*this); }

}  // namespace Brenlow

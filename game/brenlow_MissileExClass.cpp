#include "game/brenlow_MissileExClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(MissileExClass, "MissileExClass")

MissileExClass::MissileExClass() = default;
MissileExClass::MissileExClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
MissileExClass::MissileExClass(const MissileExClass& other) = default;
MissileExClass::~MissileExClass() = default;

Core::Object* MissileExClass::Clone() const { return new (__FILE__, __LINE__) MissileExClass(*this); }

}  // namespace Brenlow

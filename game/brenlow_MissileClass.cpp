#include "game/brenlow_MissileClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(MissileClass, "MissileClass")

MissileClass::MissileClass() = default;
MissileClass::MissileClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
MissileClass::MissileClass(const MissileClass& other) = default;
MissileClass::~MissileClass() = default;

Core::Object* MissileClass::Clone() const { return new (__FILE__, __LINE__) MissileClass(*this); }

}  // namespace Brenlow

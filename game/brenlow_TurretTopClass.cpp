#include "game/brenlow_TurretTopClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TurretTopClass, "TurretTopClass")

TurretTopClass::TurretTopClass() = default;
TurretTopClass::TurretTopClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
TurretTopClass::TurretTopClass(const TurretTopClass& other) = default;
TurretTopClass::~TurretTopClass() = default;

Core::Object* TurretTopClass::Clone() const { return new (__FILE__, __LINE__) TurretTopClass(*this); }

}  // namespace Brenlow

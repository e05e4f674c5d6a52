#include "game/brenlow_TurretBaseClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TurretBaseClass, "TurretBaseClass")

TurretBaseClass::TurretBaseClass() = default;
TurretBaseClass::TurretBaseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
TurretBaseClass::TurretBaseClass(const TurretBaseClass& other) = default;
TurretBaseClass::~TurretBaseClass() = default;

Core::Object* TurretBaseClass::Clone() const { return new (__FILE__, __LINE__) TurretBaseClass(*this); }

}  // namespace Brenlow

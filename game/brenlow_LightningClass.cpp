#include "game/brenlow_LightningClass.h"

#include "collision2d/Collision_DynamicObject.h"

namespace Brenlow {

HVX_REGISTER_CLASS(LightningClass, "LightningClass")

void LightningClass::OnStart() {
  // Objects made on a network client or by class name have no collision object.
  if (Collision2D::DynamicObject* dynamic = GetCollisionObject()) {
    dynamic->SetZCollision(7);
    dynamic->SetCanCollid(6, 1);
  }
  ElementSprite::OnStart();
}

}  // namespace Brenlow

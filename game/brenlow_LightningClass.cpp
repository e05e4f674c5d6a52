#include "game/brenlow_LightningClass.h"

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(LightningClass, "LightningClass")

LightningClass::LightningClass() = default;
LightningClass::LightningClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations) {}
LightningClass::LightningClass(const LightningClass& other) : Halvex::Sprite(other), lifeFrames(120) {}
LightningClass::~LightningClass() = default;

Core::Object* LightningClass::Clone() const { return new (__FILE__, __LINE__) LightningClass(*this); }

void LightningClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lifeFrames, lastPaused);
}

void LightningClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lifeFrames, lastPaused);
}

void LightningClass::OnStart() {
  // Objects made on a network client or by class name have no collision object.
  if (Collision2D::DynamicObject* dynamic = GetCollisionObject()) {
    dynamic->SetZCollision(7);
    dynamic->SetCanCollid(6, 1);
  }
  lastPaused = 0;
}

void LightningClass::Update(float dt) {
  (void)dt;
  if (!IsGamePaused()) Age(*this, lifeFrames);
  FollowPause(*this, lastPaused);
}

}  // namespace Brenlow

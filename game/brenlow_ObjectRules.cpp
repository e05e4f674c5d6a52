#include "game/brenlow_ObjectRules.h"

#include "collision2d/Collision_DynamicObject.h"

namespace Brenlow {

bool Touches(const Halvex::GameObject& object, const Core::String& name) {
  return object.GetCollisionResults().IsCollidedWithSprite(name, true);
}

bool TouchesObjectSegment(const Halvex::GameObject& object, std::uint32_t userId) {
  return object.GetCollisionResults().IsCollidedWithSpriteLineSegment(userId);
}

bool TouchesStaticSegment(const Halvex::GameObject& object, std::uint32_t userId) {
  return object.GetCollisionResults().IsCollidedWithLineSegment(userId);
}

void SetCanCollide(Halvex::GameObject& object, std::uint8_t z, bool value) {
  if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) dynamic->SetCanCollid(z, value ? 1 : 0);
}

void SetCollisionGroup(Halvex::GameObject& object, std::uint8_t z) {
  if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) dynamic->SetZCollision(z);
}

void PlayAnimation(Halvex::Sprite& sprite, bool play) {
  if (sprite.GetEngineSprite()) sprite.Play(play);
}

void PauseAnimation(Halvex::Sprite& sprite) {
  if (sprite.GetEngineSprite()) sprite.Pause();
}

void SelectAnimation(Halvex::Sprite& sprite, std::uint32_t index, bool restart) {
  if (sprite.GetEngineSprite()) sprite.SetCurrentAnimationIndex(index, restart);
}

std::uint32_t CurrentAnimation(const Halvex::Sprite& sprite) {
  return sprite.GetEngineSprite() ? sprite.GetCurrentAnimationIndex() : 0;
}

void FadeKilledPart(Halvex::GameObject& part, std::int32_t& dyingFrames) {
  if (dyingFrames == 0) return;
  ++dyingFrames;
  part.SetOpacity(static_cast<float>(static_cast<double>(part.GetOpacity()) - 0.016667));
  if (dyingFrames > 60) part.Destroy();
}

}  // namespace Brenlow

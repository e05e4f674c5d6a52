/*
 * Derives the explosion's scale from its remaining life: 40 frames left give 1 - 40/400 = 0.9.
 */
#include "game/brenlow_ExplosionClass.h"

#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(ExplosionClass, "ExplosionClass")

ExplosionClass::ExplosionClass(const ExplosionClass& other) : GameSprite(other), lifeFrames(60) {
  SetScale(0.7f, 0.7f);
}

void ExplosionClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused()) return;
  Age(*this, lifeFrames);
  // At 0, as on a prototype, the scale stays as it is.
  if (lifeFrames > 0) {
    const float scale = static_cast<float>(1.0 - static_cast<double>(lifeFrames) / 400.0);
    SetScale(scale, scale);
  }
}

}  // namespace Brenlow

/*
 * Ages a running explosion by one step per unpaused frame, growing and fading it until it destroys
 * itself.
 */
#include "game/brenlow_MissileExClass.h"

#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(MissileExClass, "MissileExClass")

MissileExClass::MissileExClass(const MissileExClass& other) : GameSprite(other), age(1) { SetScale(0.8f, 0.8f); }

void MissileExClass::Update(float) {
  if (IsGamePaused() || age == 0) return;
  ++age;
  SetOpacity(static_cast<float>(static_cast<double>(GetOpacity()) - 0.005));
  const float grown = static_cast<float>(static_cast<double>(GetScaleX()) + 0.005);
  SetScale(grown, grown);
  // Age starts at 1, so 101 is reached on the hundredth counted update.
  if (age > 100) Destroy();
}

}  // namespace Brenlow

/*
 * Counts a clone's life down in unpaused updates only; from 2, the first one destroys it.
 */
#include "game/brenlow_PickClass.h"

#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(PickClass, "PickClass")

void PickClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused()) return;
  if (lifeFrames != 0) {
    --lifeFrames;
    if (lifeFrames == 1) Destroy();
  }
}

}  // namespace Brenlow

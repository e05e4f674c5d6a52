#include "game/brenlow_RainClass.h"

#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(RainClass, "RainClass")

void RainClass::OnStart() { lastPaused = 0; }

void RainClass::Update(float dt) {
  (void)dt;
  if (!IsGamePaused()) Age(*this, lifeFrames);
  FollowPause(*this, lastPaused);
}

}  // namespace Brenlow

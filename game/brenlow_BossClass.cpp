#include "game/brenlow_BossClass.h"

#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BossClass, "BossClass")

void BossClass::OnStart() {
  lastPaused = 0;
  growlTimer = 0;
}

void BossClass::Update(float) {
  // Written while paused too; the paused physics step hardly moves it.
  SetVelocity(Math::Vector2D(4.5f, 0.0f));
  FollowPause(*this, lastPaused);
  if (lastPaused == 0) {
    const std::int32_t before = growlTimer++;
    if (before > 300) {
      // A muted or missing growl still restarts the timer.
      PlayNamedSound("zombieSound");
      growlTimer = 0;
    }
  }
}

}  // namespace Brenlow

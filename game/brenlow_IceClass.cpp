/*
 * Runs an ice block's fall, landing and melting from the collision results of each unpaused
 * update. Melting takes over from falling: once meltFrames is set, the speed is no longer written.
 * Pausing freezes all the counters.
 */
#include "game/brenlow_IceClass.h"

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(IceClass, "IceClass")

void IceClass::OnStart() {
  meltFrames = 0;
  // Objects made on a network client or by class name have no collision object.
  if (Collision2D::DynamicObject* dynamic = GetCollisionObject()) dynamic->SetCanCollid(32, 1);
  lastPaused = 0;
  landGrace = 5;
}

void IceClass::Update(float dt) {
  (void)dt;
  if (!IsGamePaused()) {
    const Halvex::CollisionResultsHandle results = GetCollisionResults();
    if (results.IsCollidedWithSprite("explosion", true) && meltFrames == 0) {
      // The countdown below already takes 1 off in this update, so 45 reaches 1 on the 44th
      // update, counting this one.
      meltFrames = 45;
      if (GetEngineSprite()) SetCurrentAnimationIndex(1, false);
    }
    if (meltFrames != 0) {
      --meltFrames;
      if (meltFrames == 1) Destroy();
    }
    if (active && meltFrames == 0) {
      const bool supported =
          (results.IsCollidedWithLineSegment(1) || results.IsCollidedWithLineSegment(10)) &&
          (results.IsMyLineSegmentCollided(2, 1) || results.IsMyLineSegmentCollided(2, 10));
      if (supported) {
        landed = 1;
        landGrace = 5;
      } else if (landGrace != 0) {
        // Five unsupported frames bring the grace from 5 to 0 with landed still set; the sixth
        // clears landed and starts the fall at -1.
        --landGrace;
      } else {
        landed = 0;
      }
      if (fallSpeed > -99 && !landed) --fallSpeed;
      if (landed) fallSpeed = 0;
      SetVelocity(Math::Vector2D(0.0f, static_cast<float>(fallSpeed)));
    }
  }
  FollowPause(*this, lastPaused);
}

}  // namespace Brenlow

/*
 * Runs the skeleton's life around deathCountdown: at 0 its machine is updated and calls GoLeft and
 * GoRight, otherwise the count runs down to Destroy. While the game is paused neither happens.
 */
#include "game/brenlow_SkeletonClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SkeletonClass, "SkeletonClass")

void SkeletonClass::OnStart() {
  deathCountdown = 0;
  SetCollisionGroup(*this, 6);
  SetCanCollide(*this, 7, true);
  lastPaused = 0;
}

void SkeletonClass::Update(float dt) {
  if (!IsGamePaused()) {
    if (deathCountdown == 0) enemy->Update(dt);
    bool hit = false;
    // Using |= makes all three tests run, even after one has hit.
    hit |= Touches(*this, "explosion");
    hit |= Touches(*this, "lightning");
    hit |= TouchesObjectSegment(*this, 56);  // the underside of a block
    // A further hit while dying must not restart the 40 frames.
    if (hit && deathCountdown == 0) {
      deathCountdown = 40;
      SelectAnimation(*this, 1, true);
    }
    // The hit's own update counts too: 40 becomes 39 at once, and Destroy comes 39 updates later.
    if (deathCountdown != 0) {
      --deathCountdown;
      if (deathCountdown == 0) Destroy();
    }
  }
  FollowPause(*this, lastPaused);
}

void SkeletonClass::GoLeft(float) {
  SetVelocity(Math::Vector2D(-10.0f, 0.0f));
  if (GetEngineSprite()) SetFlipHorizontal(true);
}

void SkeletonClass::GoRight(float) {
  SetVelocity(Math::Vector2D(10.0f, 0.0f));
  if (GetEngineSprite()) SetFlipHorizontal(false);
}

bool SkeletonClass::AlwaysTrue(float) { return true; }

}  // namespace Brenlow

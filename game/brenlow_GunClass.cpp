/*
 * Places the gun on the living player, turns it toward the cursor and runs two small state
 * machines, one for the mirrored side and one for the shooting picture. Other code asks for a shot
 * by setting shootRequest, which the shoot machine consumes. Pausing stops both machines and the
 * animation.
 */
#include "game/brenlow_GunClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(GunClass, "GunClass")

Core::SmartPtr<GunClass::Machine> CreateGunFlipMachine(GunClass* owner) {
  // Each state is paired with the test that leaves it, so LEFT ends once the cursor is right of
  // the centre.
  return SwingMachine<GunClass>("flip", {"LEFT", 0.0f, &GunClass::EnterLeft, &GunClass::IsCursorRightOfCentre},
                                {"RIGHT", 0.0f, &GunClass::EnterRight, &GunClass::IsCursorLeftOfCentre}, 0, owner);
}

Core::SmartPtr<GunClass::Machine> CreateGunShootMachine(GunClass* owner) {
  // AlwaysTrue lets SHOOT end as soon as its 0.2 s are over; HOLD waits for a request.
  return SwingMachine<GunClass>("shoot", {"SHOOT", 0.2f, &GunClass::EnterShoot, &GunClass::AlwaysTrue},
                                {"HOLD", 0.0f, &GunClass::EnterHold, &GunClass::IsShootRequested}, 1, owner);
}

Math::Vector2D GunAim(float y, bool facingLeft) {
  int cx = 0, cy = 0;
  CursorPosition(cx, cy);
  const std::int32_t gy = static_cast<std::int32_t>(y);
  // Only the gun's height enters, as x is measured from the window's centre. In a 1024x768 window
  // with y 50, a cursor at (612, 434) gives (100, 434 - 384 - 50 + 10) = (100, 10).
  Math::Vector2D aim(static_cast<float>(cx - ScreenWidth() / 2),
                     static_cast<float>((cy - ScreenHeight() / 2) - gy + 10));
  if (facingLeft) aim = Math::Vector2D(-aim.x, -aim.y);
  aim.Normalize();
  return aim;
}

void GunClass::OnStart() { facingLeft = shootRequest = lastPaused = 0; }

void GunClass::Update(float dt) {
  // A gun made by class name has no picture to turn or animate.
  if (!GetEngineSprite()) return;
  const bool paused = IsGamePaused();
  PlayerClass* player = FindObject<PlayerClass>("player");
  if (!paused && player) {
    if (!player->dead) {
      // Must run before the pose is set, since facingLeft picks both the centre and the sign of
      // the aim.
      flipMachine->Update(dt);
      const float centreX = facingLeft ? 15.0f : -15.0f;
      SetPositionX(player->GetPositionX());
      SetPositionY(player->GetPositionY());
      const Math::Vector2D aim = GunAim(GetPositionY(), facingLeft != 0);
      SetDirection(aim.x, aim.y);
      SetCenter(centreX, 10.0f);
      shootMachine->Update(dt);
    } else {
      SetCurrentAnimationIndex(0, false);
    }
  }
  const std::int32_t flag = paused ? 1 : 0;
  if (lastPaused != flag) {
    // Runs only when the pause state changes: the old flag is 1 on resuming, which plays, and 0 on
    // pausing, which stops.
    Play(lastPaused != 0);
    lastPaused = flag;
  }
}

void GunClass::EnterLeft(float dt) {
  (void)dt;
  SetFlipHorizontal(false);
  facingLeft = 1;
}

void GunClass::EnterRight(float dt) {
  (void)dt;
  SetFlipHorizontal(true);
  facingLeft = 0;
}

void GunClass::EnterShoot(float dt) {
  (void)dt;
  SetCurrentAnimationIndex(1, false);
  // Cleared on entry, so a request raised during SHOOT survives and starts another one from HOLD.
  shootRequest = 0;
}

void GunClass::EnterHold(float dt) {
  (void)dt;
  SetCurrentAnimationIndex(0, false);
}

bool GunClass::IsCursorLeftOfCentre(float) { return CursorLeftOfCentre(); }

bool GunClass::IsCursorRightOfCentre(float) { return CursorRightOfCentre(); }

bool GunClass::IsShootRequested(float dt) {
  (void)dt;
  return shootRequest != 0;
}

bool GunClass::AlwaysTrue(float dt) {
  (void)dt;
  return true;
}

}  // namespace Brenlow

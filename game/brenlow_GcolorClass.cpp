/*
 * Rebuilds the overlay's pose from the player and the gun on each unpaused update, so it holds no
 * state of its own. The player gives the position, and the gun's facingLeft and GunAim give the
 * same mirroring and turn as the gun.
 */
#include "game/brenlow_GcolorClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(GcolorClass, "GcolorClass")

void GcolorClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused() || !GetEngineSprite()) return;
  PlayerClass* player = FindObject<PlayerClass>("player");
  GunClass* gun = FindObject<GunClass>("gun");
  if (!player || !gun) return;
  // A dead player leaves the pose as it was, but the colour is still set.
  if (!player->dead) {
    SetFlipHorizontal(gun->facingLeft == 0);
    const float centreX = gun->facingLeft ? 15.0f : -15.0f;
    SetPositionX(player->GetPositionX());
    SetPositionY(player->GetPositionY());
    const Math::Vector2D aim = GunAim(GetPositionY(), gun->facingLeft != 0);
    SetDirection(aim.x, aim.y);
    SetCenter(centreX, 10.0f);
  }
  // An out-of-range colour names no animation, which leaves the current one.
  SetCurrentAnimationIndex(static_cast<std::uint32_t>(player->selectedColor - 1), false);
}

}  // namespace Brenlow

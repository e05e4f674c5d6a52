/*
 * Copies the player's x to the camera on each update; with no player found, the camera stays put.
 */
#include "game/brenlow_CameraClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(CameraClass, "CameraClass")


void CameraClass::Update(float dt) {
  (void)dt;
  if (PlayerClass* player = FindObject<PlayerClass>("player")) SetPositionX(player->GetPositionX());
}

}  // namespace Brenlow

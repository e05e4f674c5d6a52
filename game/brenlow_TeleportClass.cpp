/*
 * Counts frames from the player's first touch until the game is asked for the next level. Only
 * unpaused frames count, while FollowPause runs on paused ones too.
 */
#include "game/brenlow_TeleportClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Text.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TeleportClass, "TeleportClass")

void TeleportClass::OnStart() { exitCountdown = lastPaused = 0; }

void TeleportClass::Update(float dt) {
  (void)dt;
  if (!IsGamePaused()) {
    if (GetCollisionResults().IsCollidedWithSprite("player", true)) {
      if (exitCountdown == 0) exitCountdown = 1;
      if (Halvex::Text* text = FindObject<Halvex::Text>("wintext")) {
        text->SetPosition(GetPositionX() - 50.0f, GetPositionY() + 50.0f);
      }
    }
    // The touch frame counts twice, 0 to 1 and then to 2, so 91 comes 89 frames later.
    if (exitCountdown != 0) ++exitCountdown;
    if (exitCountdown > 90) {
      if (Halvex::Game* game = Halvex::Game::GetInstance()) game->GoToNextLevel();
    }
  }
  FollowPause(*this, lastPaused);
}

}  // namespace Brenlow

/*
 * Reads colour, touch, player and game mode on each update, then lets the mode decide whether the
 * box goes at once or waits for the player.
 */
#include "game/brenlow_BoxClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BoxClass, "BoxClass")

void BoxClass::Update(float dt) {
  (void)dt;
  // Without an engine sprite the index counts as 0, so the colour is 1.
  const std::int32_t color = static_cast<std::int32_t>(GetEngineSprite() ? GetCurrentAnimationIndex() : 0) + 1;
  const bool touched = GetCollisionResults().IsCollidedWithSprite("player", true);
  PlayerClass* player = FindObject<PlayerClass>("player");
  const MyGame* game = GetMyGame();
  // No game object counts as mode 0, which destroys the box.
  const std::int32_t mode = game ? game->gameMode : 0;
  switch (mode) {
    case 0: Destroy(); break;
    case 1:
    case 2:
      if (touched && player) {
        // A box whose colour has no stock gives nothing, but still goes.
        player->AddStock(color, mode == 1 ? 20 : 10);
        Destroy();
      }
      break;
    default: break;
  }
}

}  // namespace Brenlow

/*
 * Picks the help text by the mouse-cycle option, falling back to the wheel text when there is no
 * game.
 */
#include "game/brenlow_HelpClass.h"

#include "game/brenlow_MyGame.h"

namespace Brenlow {

HVX_REGISTER_CLASS(HelpClass, "HelpClass")


void HelpClass::Update(float dt) {
  (void)dt;
  const MyGame* game = GetMyGame();
  SetText(game && game->mouseCycle != 0 ? kHelpTextRightClick : kHelpTextWheel);
}

}  // namespace Brenlow

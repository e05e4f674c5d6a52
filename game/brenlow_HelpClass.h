#pragma once
// HelpClass: the text that lists the controls. Its last line follows the
// player's mouse-cycle option, checked again every frame, so a change made
// in the menu shows at the next update.

#include "game/brenlow_GameSprite.h"
#include "halvex/Halvex_Text.h"

namespace Brenlow {

// The two help texts (the leading spaces line the rows up in the font).
inline constexpr const char* kHelpTextWheel =
    "       WASD  to move\n    Leftclick to shoot\nYou can change the currently \n     selected ball with:\n"
    "     MouseWheel or 1/2/3";
inline constexpr const char* kHelpTextRightClick =
    "       WASD  to move\n    Leftclick to shoot\nYou can change the currently \n     selected ball with:\n"
    "Rightclick, MouseWheel or 1/2/3";

class HelpClass : public GameSprite<HelpClass, Halvex::Text> {
  HVX_DECLARE_CLASS(HelpClass)

public:
  using GameSprite::GameSprite;
  HelpClass() = default;
  HelpClass(const HelpClass& other) = default;

  // No script hooks: the game's classes carry no scripts.
  void OnStart() override {}
  void OnEnd() override {}
  void Update(float dt) override;
};

}  // namespace Brenlow

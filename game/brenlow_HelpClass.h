#pragma once
// HelpClass: the text that lists the controls. Its last line follows the
// player's mouse-cycle option, checked again every frame, so a change made
// in the menu shows at the next update.

#include "halvex/Halvex_Text.h"

namespace Brenlow {

// The two help texts (the leading spaces line the rows up in the font).
inline constexpr const char* kHelpTextWheel =
    "       WASD  to move\n    Leftclick to shoot\nYou can change the currently \n     selected ball with:\n"
    "     MouseWheel or 1/2/3";
inline constexpr const char* kHelpTextRightClick =
    "       WASD  to move\n    Leftclick to shoot\nYou can change the currently \n     selected ball with:\n"
    "Rightclick, MouseWheel or 1/2/3";

class HelpClass : public Halvex::Text {
  HVX_DECLARE_CLASS(HelpClass)

public:
  HelpClass();
  HelpClass(const Core::String& text, const Core::String& fontPath);
  HelpClass(const HelpClass& other);
  ~HelpClass() override;

  Core::Object* Clone() const override;
  // No script hooks: the game's classes carry no scripts.
  void OnStart() override {}
  void OnEnd() override {}
  void Update(float dt) override;
};

}  // namespace Brenlow

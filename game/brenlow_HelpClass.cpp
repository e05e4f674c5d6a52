#include "game/brenlow_HelpClass.h"

#include "game/brenlow_MyGame.h"

namespace Brenlow {

HVX_REGISTER_CLASS(HelpClass, "HelpClass")

HelpClass::HelpClass() = default;
HelpClass::HelpClass(const Core::String& text, const Core::String& fontPath) : Halvex::Text(text, fontPath) {}
HelpClass::HelpClass(const HelpClass& other) = default;
HelpClass::~HelpClass() = default;

Core::Object* HelpClass::Clone() const { return new (__FILE__, __LINE__) HelpClass(*this); }

void HelpClass::Update(float dt) {
  (void)dt;
  const MyGame* game = GetMyGame();
  SetText(game && game->mouseCycle != 0 ? kHelpTextRightClick : kHelpTextWheel);
}

}  // namespace Brenlow

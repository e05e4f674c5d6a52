#include "game/brenlow_Screens.h"

namespace Brenlow {

HVX_REGISTER_CLASS(WinClass, "WinClass")
HVX_REGISTER_CLASS(CreditsClass, "CreditsClass")
HVX_REGISTER_CLASS(IntroClass, "IntroClass")

WinClass::WinClass() = default;
CreditsClass::CreditsClass() = default;
IntroClass::IntroClass() = default;

}  // namespace Brenlow

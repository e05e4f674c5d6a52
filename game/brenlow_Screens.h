#pragma once
// The level classes of the win screens, the credits and the intro. Their
// behaviour (the click that goes on, the timed intro) comes with the screens'
// content; here they are the classes the level table builds.

#include "halvex/Halvex_Level.h"

namespace Brenlow {

class WinClass : public Halvex::Level {
  HVX_DECLARE_CLASS(WinClass)

public:
  WinClass();
};

class CreditsClass : public Halvex::Level {
  HVX_DECLARE_CLASS(CreditsClass)

public:
  CreditsClass();
};

class IntroClass : public Halvex::Level {
  HVX_DECLARE_CLASS(IntroClass)

public:
  IntroClass();
};

}  // namespace Brenlow

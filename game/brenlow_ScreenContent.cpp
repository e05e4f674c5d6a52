// The layer builders of the menu, the win screens, the credits and the
// intro. Until their content is built the layers stay empty; each still
// reads its static-collision file.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

#define BRENLOW_EMPTY_SCREEN(Name, index)                                                       \
  void Build##Name##Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(index, 0); } \
  void Build##Name##Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(index, 1); } \
  void Build##Name##Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(index, 2); }

BRENLOW_EMPTY_SCREEN(Menu, 0)
BRENLOW_EMPTY_SCREEN(Win1, 4)
BRENLOW_EMPTY_SCREEN(Win2, 8)
BRENLOW_EMPTY_SCREEN(Win3, 11)
BRENLOW_EMPTY_SCREEN(Credits, 12)
BRENLOW_EMPTY_SCREEN(Intro, 13)

#undef BRENLOW_EMPTY_SCREEN

}  // namespace Brenlow

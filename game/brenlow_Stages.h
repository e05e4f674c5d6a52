#pragma once
// The content of the eight stages as the game sees it: four layer builders
// per stage, which fill the layers of a level the factory has already laid
// out, and one collision rule per stage, which decides by object names
// whether a proposed contact happens and how. The stages' files are one
// library below the game (game/stages/<level>/, generated); the builders
// over them are the game's (brenlow_StageBuilder.cpp).

namespace Halvex {
class GameObject;
}

namespace Brenlow {

class MyLevelFactory;

// (a, b or null for the level's static geometry, restitution, friction):
// false refuses the contact; a rule may change the two values and set the
// one-way flag.
using CollisionFilterFunction = bool (*)(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution,
                                         float* friction);
using LayerBuilder = void (*)(MyLevelFactory& factory);

#define BRENLOW_STAGE(Name)                                                                            \
  void Build##Name##Layer0(MyLevelFactory& factory);                                                   \
  void Build##Name##Layer1(MyLevelFactory& factory);                                                   \
  void Build##Name##Layer2(MyLevelFactory& factory);                                                   \
  void Build##Name##Layer3(MyLevelFactory& factory);                                                   \
  bool FilterCollision##Name(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction);

// The eight stages, by the name their functions carry (X(Name) once each).
#define BRENLOW_STAGES(X) \
  X(Level11)              \
  X(Level12)              \
  X(Level13)              \
  X(Level21)              \
  X(Level22)              \
  X(Level23)              \
  X(Level31)              \
  X(Level32)

BRENLOW_STAGES(BRENLOW_STAGE)

#undef BRENLOW_STAGE

// The layer builders of the menu and the screens (three layers each).
#define BRENLOW_SCREEN(Name)                          \
  void Build##Name##Layer0(MyLevelFactory& factory); \
  void Build##Name##Layer1(MyLevelFactory& factory); \
  void Build##Name##Layer2(MyLevelFactory& factory);

BRENLOW_SCREEN(Menu)
BRENLOW_SCREEN(Win1)
BRENLOW_SCREEN(Win2)
BRENLOW_SCREEN(Win3)
BRENLOW_SCREEN(Credits)
BRENLOW_SCREEN(Intro)

#undef BRENLOW_SCREEN

// The rule of a level index: the stage's own, null for the menu and the
// screens (and any index past the table).
CollisionFilterFunction GetStageCollisionRule(int levelIndex);

}  // namespace Brenlow

// Stage level22 (level index 6): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel22Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(6, 0); }
void BuildLevel22Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(6, 1); }
void BuildLevel22Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(6, 2); }
void BuildLevel22Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(6, 3); }

bool FilterCollisionLevel22(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

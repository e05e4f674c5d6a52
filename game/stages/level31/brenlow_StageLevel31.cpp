// Stage level31 (level index 9): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel31Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(9, 0); }
void BuildLevel31Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(9, 1); }
void BuildLevel31Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(9, 2); }
void BuildLevel31Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(9, 3); }

bool FilterCollisionLevel31(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

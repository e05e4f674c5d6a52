// Stage level11 (level index 1): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel11Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(1, 0); }
void BuildLevel11Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(1, 1); }
void BuildLevel11Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(1, 2); }
void BuildLevel11Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(1, 3); }

bool FilterCollisionLevel11(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

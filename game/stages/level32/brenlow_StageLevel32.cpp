// Stage level32 (level index 10): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel32Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(10, 0); }
void BuildLevel32Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(10, 1); }
void BuildLevel32Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(10, 2); }
void BuildLevel32Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(10, 3); }

bool FilterCollisionLevel32(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

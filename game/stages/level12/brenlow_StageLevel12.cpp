// Stage level12 (level index 2): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel12Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(2, 0); }
void BuildLevel12Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(2, 1); }
void BuildLevel12Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(2, 2); }
void BuildLevel12Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(2, 3); }

bool FilterCollisionLevel12(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

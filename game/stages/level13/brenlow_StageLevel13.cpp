// Stage level13 (level index 3): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel13Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(3, 0); }
void BuildLevel13Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(3, 1); }
void BuildLevel13Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(3, 2); }
void BuildLevel13Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(3, 3); }

bool FilterCollisionLevel13(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

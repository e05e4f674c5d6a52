// Stage level21 (level index 5): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel21Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(5, 0); }
void BuildLevel21Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(5, 1); }
void BuildLevel21Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(5, 2); }
void BuildLevel21Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(5, 3); }

bool FilterCollisionLevel21(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

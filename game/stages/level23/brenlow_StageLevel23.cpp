// Stage level23 (level index 7): its layer builders and collision rule.
// Until the stage's content is built its layers stay empty (each still
// reads its static-collision file) and every contact happens as proposed.

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

void BuildLevel23Layer0(MyLevelFactory& factory) { factory.ReadLayerCollision(7, 0); }
void BuildLevel23Layer1(MyLevelFactory& factory) { factory.ReadLayerCollision(7, 1); }
void BuildLevel23Layer2(MyLevelFactory& factory) { factory.ReadLayerCollision(7, 2); }
void BuildLevel23Layer3(MyLevelFactory& factory) { factory.ReadLayerCollision(7, 3); }

bool FilterCollisionLevel23(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  (void)restitution;
  (void)friction;
  return true;
}

}  // namespace Brenlow

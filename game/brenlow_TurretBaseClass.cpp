#include "game/brenlow_TurretBaseClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_TurretTopClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TurretBaseClass, "TurretBaseClass")

void TurretBaseClass::OnStart() { dyingFrames = 0; }

void TurretBaseClass::Update(float) {
  if (IsGamePaused()) return;
  const bool hit = Touches(*this, "explosion") || Touches(*this, "lightning");
  if (hit && dyingFrames == 0) {
    dyingFrames = 1;
    // Only the tops made on this very spot belong to this base; plain
    // sprites that share the name are no tops at all.
    std::vector<Halvex::GameObject*> tops;
    Halvex::GameObject::GetGameObjectsByName("turrettop", tops);
    for (Halvex::GameObject* object : tops) {
      auto* top = dynamic_cast<TurretTopClass*>(object);
      if (top && top->GetPositionX() == GetPositionX() && top->GetPositionY() == GetPositionY()) {
        top->dyingFrames = 1;
      }
    }
  }
  FadeKilledPart(*this, dyingFrames);
}

}  // namespace Brenlow

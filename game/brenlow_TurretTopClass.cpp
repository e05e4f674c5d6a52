/*
 * On each unpaused frame the kill check and the fade come first; a top that survives them aims at
 * the living player and fires if cooldown, range and prototype allow.
 */
#include "game/brenlow_TurretTopClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Layer.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TurretTopClass, "TurretTopClass")

namespace {
constexpr double kFiringRange = 450.0;
constexpr std::int32_t kFiringPeriod = 120;
}  // namespace

void TurretTopClass::OnStart() {
  dyingFrames = 0;
  fireCooldown = 0;
}

void TurretTopClass::Update(float) {
  if (IsGamePaused()) return;
  const bool hit = Touches(*this, "explosion") || Touches(*this, "lightning");
  // TurretBaseClass may already have set this to 1; the test for 0 keeps a lasting hit from
  // restarting the fade.
  if (hit && dyingFrames == 0) dyingFrames = 1;
  FadeKilledPart(*this, dyingFrames);
  if (dyingFrames != 0) return;

  PlayerClass* player = FindObject<PlayerClass>("player");
  if (!player || player->dead) return;
  const Math::Vector2D aim = GetPosition() - player->GetPosition();
  SetDirection(aim.x, aim.y);
  MissileClass* prototype = FindObject<MissileClass>("missile");
  Halvex::Layer* layer = GetLayer();
  if (prototype && layer && fireCooldown == 0 && static_cast<double>(aim.Length()) < kFiringRange) {
    Core::SmartPtr<Core::Object> made(prototype->Clone());
    if (auto* missile = dynamic_cast<MissileClass*>(made.Get())) {
      missile->SetPosition(GetPosition());
      missile->SetOldPosition(GetPosition());
      missile->SetDirection(aim.x, aim.y);
      missile->active = 1;
      layer->AddGameObject(missile, false, nullptr);
      fireCooldown = kFiringPeriod;
    }
  }
  // Runs on the firing frame as well: 120 drops to 119 at once, so the next shot can leave exactly
  // 120 counted frames later.
  if (fireCooldown > 0) --fireCooldown;
}

}  // namespace Brenlow

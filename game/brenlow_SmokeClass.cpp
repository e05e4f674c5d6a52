/*
 * Smoke that freezes with the game's pause and counts its updates after Stop until it destroys
 * itself.
 */
#include "game/brenlow_SmokeClass.h"

#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SmokeClass, "SmokeClass")

namespace {
constexpr std::int32_t kUpdatesAfterStop = 120;
}

void SmokeClass::OnStart() { countdown_ = 0; }

void SmokeClass::InternalUpdate(float dt) {
  if (IsGamePaused()) return;
  Halvex::ParticleSystem::InternalUpdate(dt);
}

void SmokeClass::Update(float) {
  if (countdown_ != 0) ++countdown_;
  // Stop sets 1, so the 120th update after it reaches 121 and destroys.
  if (countdown_ > kUpdatesAfterStop) Destroy();
}

void SmokeClass::Stop() {
  countdown_ = 1;
  SetEmissionRate(0.0f, 0.0f);
}

}  // namespace Brenlow

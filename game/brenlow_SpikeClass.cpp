#include "game/brenlow_SpikeClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SpikeClass, "SpikeClass")

void SpikeClass::OnStart() { lastPaused = 0; }

void SpikeClass::Update(float dt) {
  const std::int32_t paused = IsGamePaused() ? 1 : 0;
  if (!paused) moveSM->Update(dt);
  if (lastPaused != paused) {
    PauseAnimation(*this);
    if (lastPaused) PlayAnimation(*this, true);
    lastPaused = paused;
  }
}

// With only the two pictures both callbacks flip the trap, so every state
// entry shows the other picture.
void SpikeClass::ToggleUp(float) { SelectAnimation(*this, CurrentAnimation(*this) != 0 ? 0 : 1, true); }
void SpikeClass::ToggleDown(float) { SelectAnimation(*this, CurrentAnimation(*this) != 1 ? 1 : 0, true); }
bool SpikeClass::AlwaysTrue(float) { return true; }

}  // namespace Brenlow

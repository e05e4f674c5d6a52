#pragma once
// A missile's smoke trail: a particle system that stands still while the
// game is paused, can be stopped (it then emits no more) and removes itself
// 120 of its updates after it was stopped.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"
#include "halvex/particles/Halvex_ParticleSystem.h"

namespace Brenlow {

class SmokeClass : public GameSprite<SmokeClass, Halvex::ParticleSystem> {
  HVX_DECLARE_CLASS(SmokeClass)

public:
  using GameSprite::GameSprite;
  SmokeClass() = default;
  // The particle system; the countdown starts at 0 (running).
  SmokeClass(const SmokeClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(countdown_); }

  void OnStart() override;
  void OnEnd() override {}
  // Nothing at all while the game is paused: no particle moves, the
  // countdown stands and the object does not age.
  void InternalUpdate(float dt) override;
  void Update(float dt) override;

  // Stops the emission and starts (or restarts) the countdown to removal.
  void Stop();
  std::int32_t GetCountdown() const { return countdown_; }

private:
  // 0 while running; from Stop on, the updates since then plus one.
  std::int32_t countdown_ = 0;
};

}  // namespace Brenlow

#pragma once
// A moving spike trap: its machine flips the trap between its raised
// (animation 0) and lowered (animation 1) pictures every three seconds. The
// trap's frames carry the shapes that kill; the trap itself only moves.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"
#include "game/brenlow_SpikeClass_moveSM_StateMachine.h"

namespace Brenlow {

class SpikeClass : public GameSprite<SpikeClass> {
  HVX_DECLARE_CLASS(SpikeClass)

public:
  using GameSprite::GameSprite;
  SpikeClass() = default;
  // The sprite and a copy of the machine as it stands.
  SpikeClass(const SpikeClass& other) : GameSprite(other), moveSM(CopyMachine(other.moveSM, this)) {}
  auto SavedMachines() { return std::tie(moveSM); }
  auto SavedFields() { return std::tie(lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  // The machine's callbacks.
  void ToggleUp(float dt);
  void ToggleDown(float dt);
  bool AlwaysTrue(float dt);

  std::int32_t lastPaused = 0;
  Core::SmartPtr<Halvex::StateMachine<SpikeClass>> moveSM{CreateSpikeMoveMachine(this)};
};

}  // namespace Brenlow

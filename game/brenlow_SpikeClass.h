#pragma once
// A moving spike trap: its machine flips the trap between its raised
// (animation 0) and lowered (animation 1) pictures every three seconds. The
// trap's frames carry the shapes that kill; the trap itself only moves.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

class SpikeClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SpikeClass)

public:
  SpikeClass();
  explicit SpikeClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // The sprite and a copy of the machine as it stands.
  SpikeClass(const SpikeClass& other);
  ~SpikeClass() override;

  Core::Object* Clone() const override;
  // The sprite's record, then the machine's.
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // The machine's callbacks.
  void ToggleUp(float dt);
  void ToggleDown(float dt);
  bool AlwaysTrue(float dt);

  std::int32_t lastPaused = 0;
  Core::SmartPtr<Halvex::StateMachine<SpikeClass>> moveSM;
};

}  // namespace Brenlow

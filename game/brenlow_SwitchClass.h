#pragma once
// A pressure plate that holds "door1" while the player or an ice block
// touches it, and lets go on the fifth frame after the last touch.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class SwitchClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SwitchClass)

public:
  SwitchClass();
  explicit SwitchClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // The sprite; the countdown starts at 0.
  SwitchClass(const SwitchClass& other);
  ~SwitchClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // Frames until the release; the release runs on the frame it reads 0.
  std::int32_t releaseCountdown = 0;
};

}  // namespace Brenlow

#pragma once
// The exit of a stage: the player's touch puts the win message beside it
// and, 89 unpaused frames after the touch frame, asks for the next level.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class TeleportClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(TeleportClass)

public:
  TeleportClass();
  explicit TeleportClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  TeleportClass(const TeleportClass& other);
  ~TeleportClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  std::int32_t exitCountdown = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

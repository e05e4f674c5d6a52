#pragma once
// The exit of a stage: the player's touch puts the win message beside it
// and, 89 unpaused frames after the touch frame, asks for the next level.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class TeleportClass : public GameSprite<TeleportClass> {
  HVX_DECLARE_CLASS(TeleportClass)

public:
  using GameSprite::GameSprite;
  TeleportClass() = default;
  // A copy starts with fresh gameplay fields.
  TeleportClass(const TeleportClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(exitCountdown, lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t exitCountdown = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

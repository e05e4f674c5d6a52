#pragma once
// An ice block: falls straight down, faster by 1 each frame up to 99,
// stands on the level's floors (with 5 frames of grace without support),
// and melts away 44 updates after an explosion touches it.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class IceClass : public GameSprite<IceClass> {
  HVX_DECLARE_CLASS(IceClass)

public:
  using GameSprite::GameSprite;
  IceClass() = default;
  // A clone starts the element's life.
  IceClass(const IceClass& other) : GameSprite(other), active(1) {}
  auto SavedFields() { return std::tie(landed, fallSpeed, active, meltFrames, lastPaused, landGrace); }

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t landed = 0;
  std::int32_t fallSpeed = 0;
  std::int32_t active = 0;
  std::int32_t meltFrames = 0;
  std::int32_t lastPaused = 0;
  std::int32_t landGrace = 0;
};

}  // namespace Brenlow

#pragma once
// The base of a turret. Explosion or lightning kills it and every turret top
// standing exactly on it; a killed part fades out over 60 frames and goes.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class TurretBaseClass : public GameSprite<TurretBaseClass> {
  HVX_DECLARE_CLASS(TurretBaseClass)

public:
  using GameSprite::GameSprite;
  TurretBaseClass() = default;
  // A copy starts with fresh gameplay fields.
  TurretBaseClass(const TurretBaseClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(dyingFrames); }

  void OnStart() override;
  void Update(float dt) override;

  // 0 while alive; from the hit on, the frames of the fade plus one.
  std::int32_t dyingFrames = 0;
};

}  // namespace Brenlow

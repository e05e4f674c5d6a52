#pragma once
// The top of a turret: it turns to face away from the player and, while the
// player lives and stands within 450 units, fires a clone of the stage's
// missile prototype every 120 frames. Explosion or lightning kills it; a
// killed top fades out over 60 frames and goes.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class TurretTopClass : public GameSprite<TurretTopClass> {
  HVX_DECLARE_CLASS(TurretTopClass)

public:
  using GameSprite::GameSprite;
  TurretTopClass() = default;
  // A copy starts with fresh gameplay fields.
  TurretTopClass(const TurretTopClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(dyingFrames, fireCooldown); }

  void OnStart() override;
  void Update(float dt) override;

  // 0 while alive; from the hit on, the frames of the fade plus one.
  std::int32_t dyingFrames = 0;
  // Frames until the next shot may leave.
  std::int32_t fireCooldown = 0;
};

}  // namespace Brenlow

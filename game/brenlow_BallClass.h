#pragma once
// A shot ball: flies until it meets the level's floors, a lying ball or an
// ice block and then lies down as a lying ball of its colour; fades in its
// last 59 frames and dies by age on its 300th.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class BallClass : public GameSprite<BallClass> {
  HVX_DECLARE_CLASS(BallClass)

public:
  using GameSprite::GameSprite;
  BallClass() = default;
  // A clone starts its life: 300 frames.
  BallClass(const BallClass& other) : GameSprite(other), lifeFrames(300) {}
  auto SavedFields() { return std::tie(lifeFrames); }

  void Update(float dt) override;
  // Replaces this ball by a lying ball of its colour that counts n touched balls.
  void LieDown(std::int32_t touchedBalls);

  std::int32_t lifeFrames = 0;
};

}  // namespace Brenlow

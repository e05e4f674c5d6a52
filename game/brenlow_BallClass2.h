#pragma once
// A lying ball: collected (one ball back to the player's stock of its
// colour, and a one-frame pick-up effect in its place) when the player, the
// eraser or a pick-up effect touches it; touched by shot balls on two
// frames it spawns a combination point. It acts also while paused.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class BallClass2 : public GameSprite<BallClass2> {
  HVX_DECLARE_CLASS(BallClass2)

public:
  using GameSprite::GameSprite;
  BallClass2() = default;
  // A copy starts with fresh gameplay fields.
  BallClass2(const BallClass2& other) : GameSprite(other), shotHits(0) {}
  auto SavedFields() { return std::tie(shotHits); }

  void OnStart() override {}
  void Update(float dt) override;

  void Collect();
  void AddStock();
  void CountShotHits();

  std::int32_t shotHits = 0;
};

}  // namespace Brenlow

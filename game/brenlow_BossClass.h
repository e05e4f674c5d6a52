#pragma once
// The boss: it drives itself to the right at 4.5 units per second every
// frame, whatever stopped it, and growls every 302 unpaused frames. The
// player dies on touching it.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class BossClass : public GameSprite<BossClass> {
  HVX_DECLARE_CLASS(BossClass)

public:
  using GameSprite::GameSprite;
  BossClass() = default;
  // A copy starts with fresh gameplay fields.
  BossClass(const BossClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(lastPaused, growlTimer); }

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lastPaused = 0;
  // Unpaused frames since the last growl.
  std::int32_t growlTimer = 0;
};

}  // namespace Brenlow

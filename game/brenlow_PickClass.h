#pragma once
// The pick-up effect a collected ball leaves: it lives for one collision
// pass, collecting the lying balls it touches, so a touch runs through a
// cluster of them.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class PickClass : public GameSprite<PickClass> {
  HVX_DECLARE_CLASS(PickClass)

public:
  using GameSprite::GameSprite;
  PickClass() = default;
  // A clone lives 2 counts: it is destroyed in its first update.
  PickClass(const PickClass& other) : GameSprite(other), lifeFrames(2) {}
  auto SavedFields() { return std::tie(lifeFrames); }

  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
};

}  // namespace Brenlow

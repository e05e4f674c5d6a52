#pragma once
// A ball box: a pack of balls of its colour (animation index + 1) for the
// player who touches it, 20 in the challenge mode and 10 in the extreme
// one; in the casual mode, where stocks refill by themselves, it removes
// itself at once. It acts also while paused.

#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class BoxClass : public GameSprite<BoxClass> {
  HVX_DECLARE_CLASS(BoxClass)

public:
  using GameSprite::GameSprite;
  BoxClass() = default;
  auto SavedFields() { return std::tie(); }

  void Update(float dt) override;
};

}  // namespace Brenlow

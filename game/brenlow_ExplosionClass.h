#pragma once
// An explosion: grows from 0.7 toward 1.0 in scale and is gone in its 59th
// unpaused update; its animation runs on while paused.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class ExplosionClass : public GameSprite<ExplosionClass> {
  HVX_DECLARE_CLASS(ExplosionClass)

public:
  using GameSprite::GameSprite;
  ExplosionClass() = default;
  // A clone starts the element's life.
  ExplosionClass(const ExplosionClass& other);
  auto SavedFields() { return std::tie(lifeFrames); }

  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
};

}  // namespace Brenlow

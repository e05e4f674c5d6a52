#pragma once
// Rain: lives 119 unpaused updates; its animation stops while paused.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class RainClass : public GameSprite<RainClass> {
  HVX_DECLARE_CLASS(RainClass)

public:
  using GameSprite::GameSprite;
  RainClass() = default;
  // A clone starts the element's life.
  RainClass(const RainClass& other) : GameSprite(other), lifeFrames(120) {}
  auto SavedFields() { return std::tie(lifeFrames, lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

#pragma once
// Lightning: lives 119 unpaused updates; its animation stops while paused.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class LightningClass : public GameSprite<LightningClass> {
  HVX_DECLARE_CLASS(LightningClass)

public:
  using GameSprite::GameSprite;
  LightningClass() = default;
  // A clone starts the element's life.
  LightningClass(const LightningClass& other) : GameSprite(other), lifeFrames(120) {}
  auto SavedFields() { return std::tie(lifeFrames, lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

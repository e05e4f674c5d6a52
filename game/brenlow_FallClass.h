#pragma once
// A falling block: it sets its own vertical velocity every frame, one unit
// per second faster each frame down to -100, and stops at once on a landing
// contact (tagged ground, the top of an ice block or another block, or one
// of the doors it may rest on). Its bottom edge crushes what it falls on.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class FallClass : public GameSprite<FallClass> {
  HVX_DECLARE_CLASS(FallClass)

public:
  using GameSprite::GameSprite;
  FallClass() = default;
  // The sprite; both fields start at 0.
  FallClass(const FallClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(landed, fallSpeed); }

  // Missiles explode on blocks.
  void OnStart() override;
  void Update(float dt) override;

  // Whether the last frame found a landing contact.
  std::int32_t landed = 0;
  // The vertical velocity, 0 down to -100 (downwards).
  std::int32_t fallSpeed = 0;
};

}  // namespace Brenlow

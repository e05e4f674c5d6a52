#pragma once
// A fire: it burns while its opacity is exactly 1.0 and kills the player who
// touches it. Rain sets the opacity to 0.99, which starts a fade of 0.005 a
// frame during which it neither kills nor blocks group 0; below 0.4 it goes.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class FireClass : public GameSprite<FireClass> {
  HVX_DECLARE_CLASS(FireClass)

public:
  using GameSprite::GameSprite;
  FireClass() = default;
  // A copy starts with fresh gameplay fields.
  FireClass(const FireClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

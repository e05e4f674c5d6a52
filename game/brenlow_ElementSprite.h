#pragma once
// Rain and lightning, the elements the combination point lets fall: a copy
// lives 119 unpaused updates (the prototype on the stage never ages) and
// its animation stops while the game is paused. Each class names itself and
// keeps what it does on start.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

template <class Derived>
class ElementSprite : public GameSprite<Derived> {
public:
  using GameSprite<Derived>::GameSprite;
  ElementSprite() = default;
  // A clone starts the element's life.
  ElementSprite(const ElementSprite& other) : GameSprite<Derived>(other), lifeFrames(120) {}
  auto SavedFields() { return std::tie(lifeFrames, lastPaused); }

  void OnStart() override { lastPaused = 0; }
  void Update(float) override {
    if (!IsGamePaused()) Age(*this, lifeFrames);
    FollowPause(*this, lastPaused);
  }

  std::int32_t lifeFrames = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

#pragma once
// The eraser the player throws to reclaim lying balls: it flies until it
// meets a lying ball, an ice block, a falling block or the level's geometry
// (static user ids 0 to 19). It acts also while paused.

#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class EraseClass : public GameSprite<EraseClass> {
  HVX_DECLARE_CLASS(EraseClass)

public:
  using GameSprite::GameSprite;
  EraseClass() = default;
  auto SavedFields() { return std::tie(); }

  void Update(float dt) override;
};

}  // namespace Brenlow

#pragma once
// The gun-colour overlay: drawn over the gun with the same turn, showing
// the colour the player will shoot next (animation colour - 1).

#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class GcolorClass : public GameSprite<GcolorClass> {
  HVX_DECLARE_CLASS(GcolorClass)

public:
  using GameSprite::GameSprite;
  GcolorClass() = default;
  auto SavedFields() { return std::tie(); }

  void Update(float dt) override;
};

}  // namespace Brenlow

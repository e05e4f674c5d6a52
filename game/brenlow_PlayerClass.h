#pragma once
// PlayerClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class PlayerClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(PlayerClass)

public:
  PlayerClass();
  explicit PlayerClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  PlayerClass(const PlayerClass& other);
  ~PlayerClass() override;

  Core::Object* Clone() const override;

  // Set once the player has died (fire sets it too); turrets stop at it.
  std::int32_t dead = 0;
};

}  // namespace Brenlow

#pragma once
// BallClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BallClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BallClass)

public:
  BallClass();
  explicit BallClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BallClass(const BallClass& other);
  ~BallClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// BallClass2: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BallClass2 : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BallClass2)

public:
  BallClass2();
  explicit BallClass2(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BallClass2(const BallClass2& other);
  ~BallClass2() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

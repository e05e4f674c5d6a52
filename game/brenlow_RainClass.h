#pragma once
// RainClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class RainClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(RainClass)

public:
  RainClass();
  explicit RainClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  RainClass(const RainClass& other);
  ~RainClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

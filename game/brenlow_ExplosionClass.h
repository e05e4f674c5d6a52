#pragma once
// ExplosionClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class ExplosionClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(ExplosionClass)

public:
  ExplosionClass();
  explicit ExplosionClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  ExplosionClass(const ExplosionClass& other);
  ~ExplosionClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

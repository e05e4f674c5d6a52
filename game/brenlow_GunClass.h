#pragma once
// GunClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class GunClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(GunClass)

public:
  GunClass();
  explicit GunClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  GunClass(const GunClass& other);
  ~GunClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

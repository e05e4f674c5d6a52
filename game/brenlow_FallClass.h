#pragma once
// FallClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class FallClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(FallClass)

public:
  FallClass();
  explicit FallClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  FallClass(const FallClass& other);
  ~FallClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// TurretBaseClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class TurretBaseClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(TurretBaseClass)

public:
  TurretBaseClass();
  explicit TurretBaseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  TurretBaseClass(const TurretBaseClass& other);
  ~TurretBaseClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

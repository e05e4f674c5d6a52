#pragma once
// TurretTopClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class TurretTopClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(TurretTopClass)

public:
  TurretTopClass();
  explicit TurretTopClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  TurretTopClass(const TurretTopClass& other);
  ~TurretTopClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

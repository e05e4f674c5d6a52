#pragma once
// MissileExClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class MissileExClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(MissileExClass)

public:
  MissileExClass();
  explicit MissileExClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  MissileExClass(const MissileExClass& other);
  ~MissileExClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

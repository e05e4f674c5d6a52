#pragma once
// MissileClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class MissileClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(MissileClass)

public:
  MissileClass();
  explicit MissileClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  MissileClass(const MissileClass& other);
  ~MissileClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

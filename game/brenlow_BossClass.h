#pragma once
// BossClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BossClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BossClass)

public:
  BossClass();
  explicit BossClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BossClass(const BossClass& other);
  ~BossClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

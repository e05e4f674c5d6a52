#pragma once
// LightningClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class LightningClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(LightningClass)

public:
  LightningClass();
  explicit LightningClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  LightningClass(const LightningClass& other);
  ~LightningClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

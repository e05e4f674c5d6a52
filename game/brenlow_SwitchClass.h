#pragma once
// SwitchClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class SwitchClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SwitchClass)

public:
  SwitchClass();
  explicit SwitchClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  SwitchClass(const SwitchClass& other);
  ~SwitchClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

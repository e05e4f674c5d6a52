#pragma once
// Sparkwire1_2aClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire1_2aClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire1_2aClass)

public:
  Sparkwire1_2aClass();
  explicit Sparkwire1_2aClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire1_2aClass(const Sparkwire1_2aClass& other);
  ~Sparkwire1_2aClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

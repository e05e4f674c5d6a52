#pragma once
// Sparkwire1_2bClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire1_2bClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire1_2bClass)

public:
  Sparkwire1_2bClass();
  explicit Sparkwire1_2bClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire1_2bClass(const Sparkwire1_2bClass& other);
  ~Sparkwire1_2bClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

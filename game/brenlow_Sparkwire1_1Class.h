#pragma once
// Sparkwire1_1Class: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire1_1Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire1_1Class)

public:
  Sparkwire1_1Class();
  explicit Sparkwire1_1Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire1_1Class(const Sparkwire1_1Class& other);
  ~Sparkwire1_1Class() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// Sparkwire3_1Class: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire3_1Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire3_1Class)

public:
  Sparkwire3_1Class();
  explicit Sparkwire3_1Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire3_1Class(const Sparkwire3_1Class& other);
  ~Sparkwire3_1Class() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// Sparkwire2_2Class: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire2_2Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire2_2Class)

public:
  Sparkwire2_2Class();
  explicit Sparkwire2_2Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire2_2Class(const Sparkwire2_2Class& other);
  ~Sparkwire2_2Class() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

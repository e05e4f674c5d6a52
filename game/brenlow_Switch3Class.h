#pragma once
// Switch3Class: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Switch3Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Switch3Class)

public:
  Switch3Class();
  explicit Switch3Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Switch3Class(const Switch3Class& other);
  ~Switch3Class() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

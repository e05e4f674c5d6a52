#pragma once
// Switch4Class: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Switch4Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Switch4Class)

public:
  Switch4Class();
  explicit Switch4Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Switch4Class(const Switch4Class& other);
  ~Switch4Class() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

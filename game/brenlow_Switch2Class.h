#pragma once
// Switch2Class: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Switch2Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Switch2Class)

public:
  Switch2Class();
  explicit Switch2Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Switch2Class(const Switch2Class& other);
  ~Switch2Class() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// GcolorClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class GcolorClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(GcolorClass)

public:
  GcolorClass();
  explicit GcolorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  GcolorClass(const GcolorClass& other);
  ~GcolorClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

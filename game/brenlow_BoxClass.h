#pragma once
// BoxClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BoxClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BoxClass)

public:
  BoxClass();
  explicit BoxClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BoxClass(const BoxClass& other);
  ~BoxClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

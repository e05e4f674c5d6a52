#pragma once
// PickClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class PickClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(PickClass)

public:
  PickClass();
  explicit PickClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  PickClass(const PickClass& other);
  ~PickClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

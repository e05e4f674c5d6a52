#pragma once
// DoorClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class DoorClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(DoorClass)

public:
  DoorClass();
  explicit DoorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  DoorClass(const DoorClass& other);
  ~DoorClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// TeleportClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class TeleportClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(TeleportClass)

public:
  TeleportClass();
  explicit TeleportClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  TeleportClass(const TeleportClass& other);
  ~TeleportClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

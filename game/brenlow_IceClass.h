#pragma once
// IceClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class IceClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(IceClass)

public:
  IceClass();
  explicit IceClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  IceClass(const IceClass& other);
  ~IceClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

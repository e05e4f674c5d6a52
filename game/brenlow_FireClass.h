#pragma once
// FireClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class FireClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(FireClass)

public:
  FireClass();
  explicit FireClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  FireClass(const FireClass& other);
  ~FireClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

#pragma once
// DesClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class DesClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(DesClass)

public:
  DesClass();
  explicit DesClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  DesClass(const DesClass& other);
  ~DesClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

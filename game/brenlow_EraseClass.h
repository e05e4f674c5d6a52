#pragma once
// EraseClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class EraseClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(EraseClass)

public:
  EraseClass();
  explicit EraseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  EraseClass(const EraseClass& other);
  ~EraseClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

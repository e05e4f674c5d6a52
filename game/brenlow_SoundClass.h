#pragma once
// SoundClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class SoundClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SoundClass)

public:
  SoundClass();
  explicit SoundClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  SoundClass(const SoundClass& other);
  ~SoundClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

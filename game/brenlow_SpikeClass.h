#pragma once
// SpikeClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class SpikeClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SpikeClass)

public:
  SpikeClass();
  explicit SpikeClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  SpikeClass(const SpikeClass& other);
  ~SpikeClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

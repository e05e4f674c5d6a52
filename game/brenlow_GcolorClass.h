#pragma once
// The gun-colour overlay: drawn over the gun with the same turn, showing
// the colour the player will shoot next (animation colour - 1).

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class GcolorClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(GcolorClass)

public:
  GcolorClass();
  explicit GcolorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  GcolorClass(const GcolorClass& other);
  ~GcolorClass() override;

  Core::Object* Clone() const override;
  void Update(float dt) override;
};

}  // namespace Brenlow

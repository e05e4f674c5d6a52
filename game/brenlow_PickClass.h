#pragma once
// The pick-up effect a collected ball leaves: it lives for one collision
// pass, collecting the lying balls it touches, so a touch runs through a
// cluster of them.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class PickClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(PickClass)

public:
  PickClass();
  explicit PickClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone lives 2 counts: it is destroyed in its first update.
  PickClass(const PickClass& other);
  ~PickClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
};

}  // namespace Brenlow

#pragma once
// A missile's explosion: a clone of the stage's inert prototype "missileex"
// that grows from scale 0.8 to 1.3 and fades by 0.5 over 100 frames, then
// goes.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class MissileExClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(MissileExClass)

public:
  MissileExClass();
  explicit MissileExClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // The sprite; age starts at 0, and the prototype stays inert.
  MissileExClass(const MissileExClass& other);
  ~MissileExClass() override;

  // A running explosion: age 1, scale 0.8.
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Update(float dt) override;

  // 0 for the prototype, which does nothing; frames since the clone was made,
  // plus one.
  std::int32_t age = 0;
};

}  // namespace Brenlow

#pragma once
// A missile's explosion: a clone of the stage's inert prototype "missileex"
// that grows from scale 0.8 to 1.3 and fades by 0.5 over 100 frames, then
// goes.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class MissileExClass : public GameSprite<MissileExClass> {
  HVX_DECLARE_CLASS(MissileExClass)

public:
  using GameSprite::GameSprite;
  // The prototype stays inert: age 0.
  MissileExClass() = default;
  // A clone is a running explosion: age 1, scale 0.8.
  MissileExClass(const MissileExClass& other);
  auto SavedFields() { return std::tie(age); }

  void Update(float dt) override;

  // 0 for the prototype, which does nothing; frames since the clone was made,
  // plus one.
  std::int32_t age = 0;
};

}  // namespace Brenlow

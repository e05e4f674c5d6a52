#pragma once
// A homing missile. The stage holds an inert prototype named "missile";
// turret tops fire clones of it with active set. A fired missile starts at
// speed 20 toward the player with its own smoke trail, steers toward him by
// small sideways nudges every frame, and explodes on the player, a block, an
// ice block, five named doors or level geometry tagged 0 to 19.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class SmokeClass;

class MissileClass : public GameSprite<MissileClass> {
  HVX_DECLARE_CLASS(MissileClass)

public:
  using GameSprite::GameSprite;
  MissileClass() = default;
  // The sprite; the copy is inert (active 0) and has no smoke.
  MissileClass(const MissileClass& other) : GameSprite(other) {}
  auto SavedFields() { return std::tie(active); }

  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // The sideways nudge toward a target at offset d (target minus missile)
  // for a missile flying at velocity v: v itself while the target stays
  // within 0.95 units of the line of flight, else v turned by half a unit
  // toward the target's side and shortened so the speed stays put.
  static Math::Vector2D Steer(const Math::Vector2D& v, const Math::Vector2D& d);

  // 0 for the prototype, which does nothing at all; 1 for a fired clone.
  std::int32_t active = 0;
  // The missile's own smoke trail, once OnStart has made it; the layer
  // owns it.
  SmokeClass* smoke = nullptr;
};

}  // namespace Brenlow

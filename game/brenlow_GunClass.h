#pragma once
// The gun that rides on the player: turned toward the cursor, mirrored by
// the cursor's side of the window, and showing its shooting animation for
// at least 0.2 s at every shot or eraser throw.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class GunClass;
Core::SmartPtr<Halvex::StateMachine<GunClass>> CreateGunFlipMachine(GunClass* owner);
Core::SmartPtr<Halvex::StateMachine<GunClass>> CreateGunShootMachine(GunClass* owner);

class GunClass : public GameSprite<GunClass> {
  HVX_DECLARE_CLASS(GunClass)

public:
  using Machine = Halvex::StateMachine<GunClass>;

  using GameSprite::GameSprite;
  GunClass() = default;
  GunClass(const GunClass& other)
      : GameSprite(other),
        flipMachine(CopyMachine(other.flipMachine, this)),
        shootMachine(CopyMachine(other.shootMachine, this)) {}
  auto SavedMachines() { return std::tie(flipMachine, shootMachine); }
  auto SavedFields() { return std::tie(facingLeft, shootRequest, lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  void EnterLeft(float dt);
  void EnterRight(float dt);
  void EnterShoot(float dt);
  void EnterHold(float dt);
  bool IsCursorLeftOfCentre(float dt);
  bool IsCursorRightOfCentre(float dt);
  bool IsShootRequested(float dt);
  bool AlwaysTrue(float dt);

  std::int32_t facingLeft = 0;
  std::int32_t shootRequest = 0;
  std::int32_t lastPaused = 0;
  Core::SmartPtr<Machine> flipMachine{CreateGunFlipMachine(this)};
  Core::SmartPtr<Machine> shootMachine{CreateGunShootMachine(this)};
};

// The unit aim of a gun at height y toward the cursor, negated when facing
// left so that the mirrored picture points at the cursor.
Math::Vector2D GunAim(float y, bool facingLeft);

}  // namespace Brenlow

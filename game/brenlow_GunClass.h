#pragma once
// The gun that rides on the player: turned toward the cursor, mirrored by
// the cursor's side of the window, and showing its shooting animation for
// at least 0.2 s at every shot or eraser throw.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

class GunClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(GunClass)

public:
  using Machine = Halvex::StateMachine<GunClass>;

  GunClass();
  explicit GunClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  GunClass(const GunClass& other);
  ~GunClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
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
  Core::SmartPtr<Machine> flipMachine;
  Core::SmartPtr<Machine> shootMachine;
};

Core::SmartPtr<GunClass::Machine> CreateGunFlipMachine(GunClass* owner);
Core::SmartPtr<GunClass::Machine> CreateGunShootMachine(GunClass* owner);

// The unit aim of a gun at height y toward the cursor, negated when facing
// left so that the mirrored picture points at the cursor.
Math::Vector2D GunAim(float y, bool facingLeft);

}  // namespace Brenlow

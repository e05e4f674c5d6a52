#pragma once
// The roaming enemy: its machine paces it right and left, turning every two
// seconds (the physics engine moves it at the velocity each turn sets).
// Explosion, lightning and the crushing underside of a block (segment user
// id 56) kill it: it shows its death animation for 40 frames and goes.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"
#include "game/brenlow_SkeletonClass_enemy_StateMachine.h"

namespace Brenlow {

class SkeletonClass : public GameSprite<SkeletonClass> {
  HVX_DECLARE_CLASS(SkeletonClass)

public:
  using GameSprite::GameSprite;
  SkeletonClass() = default;
  // The sprite and a copy of the machine as it stands.
  SkeletonClass(const SkeletonClass& other) : GameSprite(other), enemy(CopyMachine(other.enemy, this)) {}
  auto SavedMachines() { return std::tie(enemy); }
  auto SavedFields() { return std::tie(deathCountdown, lastPaused); }

  void OnStart() override;
  void Update(float dt) override;

  // The machine's callbacks.
  void GoLeft(float dt);
  void GoRight(float dt);
  bool AlwaysTrue(float dt);

  // Frames of the death left; 0 while alive.
  std::int32_t deathCountdown = 0;
  std::int32_t lastPaused = 0;
  Core::SmartPtr<Halvex::StateMachine<SkeletonClass>> enemy{CreateSkeletonEnemyMachine(this)};
};

}  // namespace Brenlow

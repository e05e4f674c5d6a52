#pragma once
// The roaming enemy: its machine paces it right and left, turning every two
// seconds (the physics engine moves it at the velocity each turn sets).
// Explosion, lightning and the crushing underside of a block (segment user
// id 56) kill it: it shows its death animation for 40 frames and goes.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

class SkeletonClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SkeletonClass)

public:
  SkeletonClass();
  explicit SkeletonClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // The sprite and a copy of the machine as it stands.
  SkeletonClass(const SkeletonClass& other);
  ~SkeletonClass() override;

  Core::Object* Clone() const override;
  // The sprite's record, then the machine's.
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // The machine's callbacks.
  void GoLeft(float dt);
  void GoRight(float dt);
  bool AlwaysTrue(float dt);

  // Frames of the death left; 0 while alive.
  std::int32_t deathCountdown = 0;
  std::int32_t lastPaused = 0;
  Core::SmartPtr<Halvex::StateMachine<SkeletonClass>> enemy;
};

}  // namespace Brenlow

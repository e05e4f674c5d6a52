#pragma once
// The base of a turret. Explosion or lightning kills it and every turret top
// standing exactly on it; a killed part fades out over 60 frames and goes.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class TurretBaseClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(TurretBaseClass)

public:
  TurretBaseClass();
  explicit TurretBaseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  TurretBaseClass(const TurretBaseClass& other);
  ~TurretBaseClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // 0 while alive; from the hit on, the frames of the fade plus one.
  std::int32_t dyingFrames = 0;
};

}  // namespace Brenlow

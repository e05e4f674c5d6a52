#pragma once
// An ice block: falls straight down, faster by 1 each frame up to 99,
// stands on the level's floors (with 5 frames of grace without support),
// and melts away 44 updates after an explosion touches it.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class IceClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(IceClass)

public:
  IceClass();
  explicit IceClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone starts the element's life.
  IceClass(const IceClass& other);
  ~IceClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  std::int32_t landed = 0;
  std::int32_t fallSpeed = 0;
  std::int32_t active = 0;
  std::int32_t meltFrames = 0;
  std::int32_t lastPaused = 0;
  std::int32_t landGrace = 0;
};

}  // namespace Brenlow

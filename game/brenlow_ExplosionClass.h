#pragma once
// An explosion: grows from 0.7 toward 1.0 in scale and is gone in its 59th
// unpaused update; its animation runs on while paused.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class ExplosionClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(ExplosionClass)

public:
  ExplosionClass();
  explicit ExplosionClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone starts the element's life.
  ExplosionClass(const ExplosionClass& other);
  ~ExplosionClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
};

}  // namespace Brenlow

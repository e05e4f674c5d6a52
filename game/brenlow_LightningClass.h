#pragma once
// Lightning: lives 119 unpaused updates; its animation stops while paused.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class LightningClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(LightningClass)

public:
  LightningClass();
  explicit LightningClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone starts the element's life.
  LightningClass(const LightningClass& other);
  ~LightningClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

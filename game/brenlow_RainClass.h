#pragma once
// Rain: lives 119 unpaused updates; its animation stops while paused.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class RainClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(RainClass)

public:
  RainClass();
  explicit RainClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone starts the element's life.
  RainClass(const RainClass& other);
  ~RainClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lifeFrames = 0;
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

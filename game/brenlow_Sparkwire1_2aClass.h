#pragma once
// An electric wire: lightning turns it to its open circuit (animation 1),
// rain then to its live wire (animation 2), which opens "door2" for good.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire1_2aClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire1_2aClass)

public:
  Sparkwire1_2aClass();
  explicit Sparkwire1_2aClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire1_2aClass(const Sparkwire1_2aClass& other);
  ~Sparkwire1_2aClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // The game's pause flag as this wire last saw it.
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

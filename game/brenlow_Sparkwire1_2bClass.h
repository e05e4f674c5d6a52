#pragma once
// An electric wire: lightning turns it to its open circuit (animation 1),
// rain then to its live wire (animation 2), which opens the three small doors "smalldoora1" to "smalldoora3", and only when all three
// exist for good.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire1_2bClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire1_2bClass)

public:
  Sparkwire1_2bClass();
  explicit Sparkwire1_2bClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire1_2bClass(const Sparkwire1_2bClass& other);
  ~Sparkwire1_2bClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // The game's pause flag as this wire last saw it.
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

#pragma once
// An electric wire: lightning turns it to its open circuit (animation 1),
// rain then to its live wire (animation 2), which opens "door3" for good.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class Sparkwire3_1Class : public Halvex::Sprite {
  HVX_DECLARE_CLASS(Sparkwire3_1Class)

public:
  Sparkwire3_1Class();
  explicit Sparkwire3_1Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  Sparkwire3_1Class(const Sparkwire3_1Class& other);
  ~Sparkwire3_1Class() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  // The game's pause flag as this wire last saw it.
  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow

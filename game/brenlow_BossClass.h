#pragma once
// The boss: it drives itself to the right at 4.5 units per second every
// frame, whatever stopped it, and growls every 302 unpaused frames. The
// player dies on touching it.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BossClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BossClass)

public:
  BossClass();
  explicit BossClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BossClass(const BossClass& other);
  ~BossClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lastPaused = 0;
  // Unpaused frames since the last growl.
  std::int32_t growlTimer = 0;
};

}  // namespace Brenlow

#pragma once
// A lying ball: collected (one ball back to the player's stock of its
// colour, and a one-frame pick-up effect in its place) when the player, the
// eraser or a pick-up effect touches it; touched by shot balls on two
// frames it spawns a combination point. It acts also while paused.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BallClass2 : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BallClass2)

public:
  BallClass2();
  explicit BallClass2(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BallClass2(const BallClass2& other);
  ~BallClass2() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override {}
  void Update(float dt) override;

  void Collect();
  void AddStock();
  void CountShotHits();

  std::int32_t shotHits = 0;
};

}  // namespace Brenlow

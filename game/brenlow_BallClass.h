#pragma once
// A shot ball: flies until it meets the level's floors, a lying ball or an
// ice block and then lies down as a lying ball of its colour; fades in its
// last 59 frames and dies by age on its 300th.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BallClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BallClass)

public:
  BallClass();
  explicit BallClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone starts its life: 300 frames.
  BallClass(const BallClass& other);
  ~BallClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Update(float dt) override;
  // Replaces this ball by a lying ball of its colour that counts n touched balls.
  void LieDown(std::int32_t touchedBalls);

  std::int32_t lifeFrames = 0;
};

}  // namespace Brenlow

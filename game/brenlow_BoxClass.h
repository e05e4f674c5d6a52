#pragma once
// A ball box: a pack of balls of its colour (animation index + 1) for the
// player who touches it, 20 in the challenge mode and 10 in the extreme
// one; in the casual mode, where stocks refill by themselves, it removes
// itself at once. It acts also while paused.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class BoxClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(BoxClass)

public:
  BoxClass();
  explicit BoxClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  BoxClass(const BoxClass& other);
  ~BoxClass() override;

  Core::Object* Clone() const override;
  void Update(float dt) override;
};

}  // namespace Brenlow

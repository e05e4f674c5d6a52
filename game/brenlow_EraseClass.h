#pragma once
// The eraser the player throws to reclaim lying balls: it flies until it
// meets a lying ball, an ice block, a falling block or the level's geometry
// (static user ids 0 to 19). It acts also while paused.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class EraseClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(EraseClass)

public:
  EraseClass();
  explicit EraseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  EraseClass(const EraseClass& other);
  ~EraseClass() override;

  Core::Object* Clone() const override;
  void Update(float dt) override;
};

}  // namespace Brenlow

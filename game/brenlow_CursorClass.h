#pragma once
// The sprite that stands for the mouse pointer in a stage's HUD layer: it
// hides the GUI's own cursor when it starts and each frame stands where the
// pointer is, relative to the centre of the level's viewport, y upwards.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class CursorClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(CursorClass)

public:
  CursorClass();
  explicit CursorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  CursorClass(const CursorClass& other);
  ~CursorClass() override;

  Core::Object* Clone() const override;
  void OnStart() override;
  void OnEnd() override {}
  void Update(float dt) override;
};

}  // namespace Brenlow

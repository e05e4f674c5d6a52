#pragma once
// The sprite that stands for the mouse pointer in a stage's HUD layer: it
// hides the GUI's own cursor when it starts and each frame stands where the
// pointer is, relative to the centre of the level's viewport, y upwards.

#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class CursorClass : public GameSprite<CursorClass> {
  HVX_DECLARE_CLASS(CursorClass)

public:
  using GameSprite::GameSprite;
  CursorClass() = default;
  auto SavedFields() { return std::tie(); }

  // Hides the GUI's own pointer, the arrow of the menu and the screens, at
  // once: the stage's builder calls it too, so that the stage's first frame,
  // drawn before any object starts, shows the crosshair alone.
  static void HideGuiPointer();

  void OnStart() override;
  void OnEnd() override {}
  void Update(float dt) override;
};

}  // namespace Brenlow

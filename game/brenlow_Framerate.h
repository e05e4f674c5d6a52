#pragma once
// Framerate: the text that shows the frame rate the engine measured at the
// end of the previous frame, with sixteen decimals, rewritten every frame.

#include "game/brenlow_GameSprite.h"
#include "halvex/Halvex_Text.h"

namespace Brenlow {

class Framerate : public GameSprite<Framerate, Halvex::Text> {
  HVX_DECLARE_CLASS(Framerate)

public:
  using GameSprite::GameSprite;
  Framerate() = default;
  Framerate(const Framerate& other) = default;

  void OnStart() override {}
  void OnEnd() override {}
  void Update(float dt) override;

  // The text shown for a measured rate. A rate that is not a finite number
  // (no frame measured yet under a clock that stood still) shows as 0.
  static Core::String Format(double framesPerSecond);
};

}  // namespace Brenlow

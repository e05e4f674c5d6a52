#pragma once
// Framerate: the text that shows the frame rate the engine measured at the
// end of the previous frame, with sixteen decimals, rewritten every frame.

#include "halvex/Halvex_Text.h"

namespace Brenlow {

class Framerate : public Halvex::Text {
  HVX_DECLARE_CLASS(Framerate)

public:
  Framerate();
  Framerate(const Core::String& text, const Core::String& fontPath);
  Framerate(const Framerate& other);
  ~Framerate() override;

  Core::Object* Clone() const override;
  void OnStart() override {}
  void OnEnd() override {}
  void Update(float dt) override;

  // The text shown for a measured rate. A rate that is not a finite number
  // (no frame measured yet under a clock that stood still) shows as 0.
  static Core::String Format(double framesPerSecond);
};

}  // namespace Brenlow

#pragma once
// Framerate: a text of the game's screens. Its behaviour comes with the
// screens' own work; until then it is a plain text under its own name.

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
};

}  // namespace Brenlow

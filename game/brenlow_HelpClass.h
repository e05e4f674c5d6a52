#pragma once
// HelpClass: a text of the game's screens. Its behaviour comes with the
// screens' own work; until then it is a plain text under its own name.

#include "halvex/Halvex_Text.h"

namespace Brenlow {

class HelpClass : public Halvex::Text {
  HVX_DECLARE_CLASS(HelpClass)

public:
  HelpClass();
  HelpClass(const Core::String& text, const Core::String& fontPath);
  HelpClass(const HelpClass& other);
  ~HelpClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

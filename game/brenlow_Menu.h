#pragma once
// Menu: a text of the game's screens. Its behaviour comes with the
// screens' own work; until then it is a plain text under its own name.

#include "halvex/Halvex_Text.h"

namespace Brenlow {

class Menu : public Halvex::Text {
  HVX_DECLARE_CLASS(Menu)

public:
  Menu();
  Menu(const Core::String& text, const Core::String& fontPath);
  Menu(const Menu& other);
  ~Menu() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow

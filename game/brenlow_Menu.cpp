#include "game/brenlow_Menu.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Menu, "Menu")

Menu::Menu() = default;
Menu::Menu(const Core::String& text, const Core::String& fontPath) : Halvex::Text(text, fontPath) {}
Menu::Menu(const Menu& other) = default;
Menu::~Menu() = default;

Core::Object* Menu::Clone() const { return new (__FILE__, __LINE__) Menu(*this); }

}  // namespace Brenlow

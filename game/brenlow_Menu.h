#pragma once
// Menu: the main menu of the game, a HUD text of the menu level that is
// itself the first item ("text01"). Every frame it reads the mouse and the
// keys, moves the ">" marker, rewrites the item and description texts it
// finds by name, and carries out the chosen item: another page, an option
// of the game, a level by name, or the options written and the program
// ended.
//
// The pages, the actions of their items, the descriptions and the mouse
// bands are plain tables below, apart from the class, so they can be
// checked without a window.

#include <array>
#include <cstdint>

#include "core/Core_String.h"
#include "game/brenlow_GameSprite.h"
#include "halvex/Halvex_Text.h"

namespace Brenlow {

namespace MenuPage {
inline constexpr std::int32_t kStart = -1;
inline constexpr std::int32_t kMain = 0;
inline constexpr std::int32_t kLevels = 1;
inline constexpr std::int32_t kOptions = 2;
inline constexpr std::int32_t kWorld1 = 11;
inline constexpr std::int32_t kWorld2 = 12;
inline constexpr std::int32_t kWorld3 = 13;
}  // namespace MenuPage

inline constexpr int kMenuItemCount = 5;
// The item texts, the marker texts and the description, by name.
inline constexpr std::array<const char*, kMenuItemCount> kMenuItemTexts = {"text01", "text11", "text21", "text31",
                                                                          "text41"};
inline constexpr std::array<const char*, kMenuItemCount> kMenuMarkerTexts = {"text0", "text1", "text2", "text3",
                                                                            "text4"};
inline constexpr const char* kMenuDescriptionText = "text_desc";

// What the option items show; read again every time a page is set.
struct MenuOptionState {
  bool fullscreen = false;
  std::int32_t mouseCycle = 0;
  std::int32_t gameMode = 0;
};

// "QUICK/CASUAL", "CHALLENGE", "EXTREME"; empty for any other mode.
const char* GetModeName(std::int32_t gameMode);
// The mode item: "Mode: " and the mode's name.
Core::String GetModeString(std::int32_t gameMode);

struct MenuPageContent {
  std::array<Core::String, kMenuItemCount> items;  // " " where a page has no item
  std::int32_t itemCount = 0;
};
// The items of a page; false for a page number the menu does not have.
bool GetMenuPageContent(std::int32_t page, const MenuOptionState& options, MenuPageContent& out);

struct MenuAction {
  enum class Kind : std::uint8_t {
    None,
    SetPage,           // page, then item 1
    CycleMode,         // the next mode, same page and item
    ToggleFullscreen,  // same page and item
    ToggleMouseCycle,  // same page and item
    GoToLevel,         // by name
    Exit,              // options written, then the program ends
  };
  Kind kind = Kind::None;
  std::int32_t page = 0;
  const char* level = nullptr;
};
// What choosing an item (1 to 5) of a page does.
MenuAction GetMenuAction(std::int32_t page, std::int32_t item);

// The description line of an item; empty for a pair the menu does not list.
Core::String GetMenuDescription(std::int32_t page, std::int32_t item, std::int32_t gameMode);

// The item whose mouse band holds the point (dx, dy), relative to the
// window centre with y up; 0 when none. Bands are 50 pixels high, the first
// open upwards below top; bands past itemCount do not count. The column is
// 199 pixels either side of the centre.
std::int32_t GetMenuBand(std::int32_t dx, std::int32_t dy, std::int32_t top, std::int32_t itemCount);
// Whether a click there reaches the menu (the column, from the last band's
// lower edge up to top, both open).
bool IsInMenuClickArea(std::int32_t dx, std::int32_t dy, std::int32_t top, std::int32_t itemCount);

class Menu : public GameSprite<Menu, Halvex::Text> {
  HVX_DECLARE_CLASS(Menu)

public:
  static constexpr std::int32_t kTop = 15;

  using GameSprite::GameSprite;
  Menu() = default;
  // The text's copy; the selection and page start afresh at OnStart.
  Menu(const Menu& other) : GameSprite(other) {}

  void OnStart() override;
  void Update(float dt) override;

  std::int32_t GetPage() const { return page_; }
  std::int32_t GetSelectedItem() const { return selectedItem_; }
  std::int32_t GetItemCount() const { return itemCount_; }

private:
  void SetPage(std::int32_t page);
  void Activate();
  void CheckInput();
  void UpdateDescription();
  // Where the pointer is, relative to the window centre with y up.
  void PointerFromCentre(std::int32_t& dx, std::int32_t& dy) const;

  std::int32_t selectedItem_ = 1;
  std::int32_t lastMouseX_ = 0;
  std::int32_t lastMouseY_ = 0;
  std::int32_t page_ = 0;
  std::int32_t itemCount_ = 0;
  std::int32_t top_ = kTop;
};

}  // namespace Brenlow

/*
 * Runs the main menu as numbered pages of up to five text rows. The free functions hold the rules
 * (what a page shows, what a row does, which row lies under the pointer) and depend only on their
 * arguments, while Menu keeps the page, the selected row and the last pointer position. Each
 * update moves the selection by mouse or keys, marks it, acts on a click or key, and then
 * refreshes the description. Rows count from 1, and the texts, actions and descriptions must agree
 * on their order.
 */
#include "game/brenlow_Menu.h"

#include "engine/Engine_Application.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayRules.h"
#include "gui/Gui_HUD.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Menu, "Menu")

namespace {

// Each row takes 50 units of height, and the column reaches 199 units to either side of the
// window's centre.
constexpr std::int32_t kBandHeight = 50;
constexpr std::int32_t kColumnHalfWidth = 199;
constexpr const char* kEmpty = " ";

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

Core::String ModeDescription(std::int32_t gameMode) {
  switch (gameMode) {
    case 0: return "  Balls regenerate over time";
    case 1: return "  Limited quantity of balls";
    case 2: return "Very limited quantity of balls";
    default: return Core::String();
  }
}

// A level without a text of that name is left as it is.
void SetTextOf(const char* name, const Core::String& text) {
  if (Halvex::Text* found = FindObject<Halvex::Text>(name)) found->SetText(text);
}

// Without an application or a game, the matching fields keep the defaults of MenuOptionState.
MenuOptionState CurrentOptions() {
  MenuOptionState state;
  if (const Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance()) {
    state.fullscreen = application->IsFullScreen();
  }
  if (const MyGame* game = GetMyGame()) {
    state.mouseCycle = game->mouseCycle;
    state.gameMode = game->gameMode;
  }
  return state;
}

}  // namespace

// A mode outside 0 to 2 has an empty name, so GetModeString then gives only "Mode: ".
const char* GetModeName(std::int32_t gameMode) {
  switch (gameMode) {
    case 0: return "QUICK/CASUAL";
    case 1: return "CHALLENGE";
    case 2: return "EXTREME";
    default: return "";
  }
}

Core::String GetModeString(std::int32_t gameMode) { return Core::String("Mode: ") + GetModeName(gameMode); }

// An unknown page returns false and leaves out unchanged. Unused rows are filled with a blank so
// that they overwrite what the page before showed, and itemCount leaves them out.
bool GetMenuPageContent(std::int32_t page, const MenuOptionState& options, MenuPageContent& out) {
  const Core::String fullscreen = Core::String("Fullscreen: ") + OnOff(options.fullscreen);
  const Core::String mouseCycle = Core::String("Mouse Cycle: ") + OnOff(options.mouseCycle != 0);
  const Core::String mode = GetModeString(options.gameMode);
  using Items = std::array<Core::String, kMenuItemCount>;
  switch (page) {
    case MenuPage::kMain:
      out.items = Items{"Play", "Levels", "Options", "Credits", "Exit"};
      out.itemCount = 5;
      return true;
    case MenuPage::kStart:
      out.items = Items{"Start Game", mode, "Back", kEmpty, kEmpty};
      out.itemCount = 3;
      return true;
    case MenuPage::kLevels:
      out.items = Items{"Level 1", "Level 2", "Level 3", mode, "Back"};
      out.itemCount = 5;
      return true;
    case MenuPage::kOptions:
      out.items = Items{fullscreen, mouseCycle, mode, "Back", kEmpty};
      out.itemCount = 4;
      return true;
    case MenuPage::kWorld1:
      out.items = Items{"Stage 1-1", "Stage 1-2", "Stage 1-3", "Back", kEmpty};
      out.itemCount = 4;
      return true;
    case MenuPage::kWorld2:
      out.items = Items{"Stage 2-1", "Stage 2-2", "Stage 2-3", "Back", kEmpty};
      out.itemCount = 4;
      return true;
    case MenuPage::kWorld3:
      out.items = Items{"Stage 3-1", "Stage 3-2", "Back", kEmpty, kEmpty};
      out.itemCount = 3;
      return true;
    default:
      return false;
  }
}

// The item numbers follow the rows of GetMenuPageContent; moving a row there means moving its case
// here and in GetMenuDescription. A pair that has no row gives a default MenuAction.
MenuAction GetMenuAction(std::int32_t page, std::int32_t item) {
  using K = MenuAction::Kind;
  const auto setPage = [](std::int32_t p) { return MenuAction{K::SetPage, p, nullptr}; };
  const auto level = [](const char* name) { return MenuAction{K::GoToLevel, 0, name}; };
  const MenuAction cycle{K::CycleMode, 0, nullptr};
  switch (page) {
    case MenuPage::kMain:
      switch (item) {
        case 1: return setPage(MenuPage::kStart);
        case 2: return setPage(MenuPage::kLevels);
        case 3: return setPage(MenuPage::kOptions);
        case 4: return level("credits");
        case 5: return MenuAction{K::Exit, 0, nullptr};
        default: break;
      }
      break;
    case MenuPage::kStart:
      switch (item) {
        case 1: return level("level11");
        case 2: return cycle;
        case 3: return setPage(MenuPage::kMain);
        default: break;
      }
      break;
    case MenuPage::kLevels:
      switch (item) {
        case 1: return setPage(MenuPage::kWorld1);
        case 2: return setPage(MenuPage::kWorld2);
        case 3: return setPage(MenuPage::kWorld3);
        case 4: return cycle;
        case 5: return setPage(MenuPage::kMain);
        default: break;
      }
      break;
    case MenuPage::kOptions:
      switch (item) {
        case 1: return MenuAction{K::ToggleFullscreen, 0, nullptr};
        case 2: return MenuAction{K::ToggleMouseCycle, 0, nullptr};
        case 3: return cycle;
        case 4: return setPage(MenuPage::kMain);
        default: break;
      }
      break;
    case MenuPage::kWorld1:
      switch (item) {
        case 1: return level("level11");
        case 2: return level("level12");
        case 3: return level("level13");
        case 4: return setPage(MenuPage::kLevels);
        default: break;
      }
      break;
    case MenuPage::kWorld2:
      switch (item) {
        case 1: return level("level21");
        case 2: return level("level22");
        case 3: return level("level23");
        case 4: return setPage(MenuPage::kLevels);
        default: break;
      }
      break;
    case MenuPage::kWorld3:
      switch (item) {
        case 1: return level("level31");
        case 2: return level("level32");
        case 3: return setPage(MenuPage::kLevels);
        default: break;
      }
      break;
    default:
      break;
  }
  return MenuAction{};
}

// The mode row sits at a different place on each page that has it (2 on the start page, 4 on
// levels, 3 on options), and its description depends on gameMode. Other rows without a description
// give a blank, which wipes the last one shown.
Core::String GetMenuDescription(std::int32_t page, std::int32_t item, std::int32_t gameMode) {
  switch (page) {
    case MenuPage::kMain:
      switch (item) {
        case 1: return "       Play the game ";
        case 2: return "   Jump to a specific stage";
        case 3: return "   Change the game options";
        case 4: return "    View the credits screen";
        case 5: return "       Exit the game";
        default: break;
      }
      break;
    case MenuPage::kStart:
      if (item == 2) return ModeDescription(gameMode);
      if (item == 1 || item == 3) return kEmpty;
      break;
    case MenuPage::kLevels:
      if (item == 4) return ModeDescription(gameMode);
      if (item >= 1 && item <= 5) return kEmpty;
      break;
    case MenuPage::kOptions:
      switch (item) {
        case 1: return "Change between windowed/fullscreen";
        case 2: return " Use right click to change balls";
        case 3: return ModeDescription(gameMode);
        case 4: return kEmpty;
        default: break;
      }
      break;
    case MenuPage::kWorld1:
    case MenuPage::kWorld2:
      if (item >= 1 && item <= 4) return kEmpty;
      break;
    case MenuPage::kWorld3:
      if (item >= 1 && item <= 3) return kEmpty;
      break;
    default:
      break;
  }
  return Core::String();
}

// Finds the row under the pointer, with row 1 at the largest dy, or 0 for none. With top 100, dy
// 60 is above 100 - 50 and gives row 1, while dy 50 is not and falls to row 2.
std::int32_t GetMenuBand(std::int32_t dx, std::int32_t dy, std::int32_t top, std::int32_t itemCount) {
  if (dx < -kColumnHalfWidth || dx > kColumnHalfWidth || dy >= top) return 0;
  for (std::int32_t k = 1; k <= kMenuItemCount; ++k) {
    // The first three rows need no check against itemCount because each page has at least three.
    // With top 100, dy -120 falls in row 5, which a page of four rows turns into 0.
    if (dy > top - kBandHeight * k) return k <= 3 || k <= itemCount ? k : 0;
  }
  return 0;
}

// Both the top and the bottom edge are excluded: with top 100 and three rows, dy from -49 to 99
// counts.
bool IsInMenuClickArea(std::int32_t dx, std::int32_t dy, std::int32_t top, std::int32_t itemCount) {
  return dx >= -kColumnHalfWidth && dx <= kColumnHalfWidth && dy > top - kBandHeight * itemCount && dy < top;
}

// Without a mouse and a game this gives (0 - 512, 0 - 384), which lies outside the column and so
// selects nothing.
void Menu::PointerFromCentre(std::int32_t& dx, std::int32_t& dy) const {
  int x = 0, y = 0;
  if (Input::Mouse* mouse = Input::Mouse::GetCurrent()) mouse->GetPosition(x, y);
  std::int32_t width = 1024, height = 768;
  if (const Halvex::Game* game = Halvex::Game::GetInstance()) {
    width = static_cast<std::int32_t>(game->GetResolutionWidth());
    height = static_cast<std::int32_t>(game->GetResolutionHeight());
  }
  dx = x - width / 2;
  dy = y - height / 2;
}

void Menu::SetPage(std::int32_t page) {
  MenuPageContent content;
  // The options are read afresh here, which is why calling SetPage with the current page is enough
  // to refresh its ON/OFF and mode labels.
  if (GetMenuPageContent(page, CurrentOptions(), content)) {
    for (int i = 0; i < kMenuItemCount; ++i) SetTextOf(kMenuItemTexts[i], content.items[i]);
    itemCount_ = content.itemCount;
  }
  // Set even for an unknown page, in which case the old texts and row count stay.
  page_ = page;
}

void Menu::Activate() {
  const MenuAction action = GetMenuAction(page_, selectedItem_);
  MyGame* game = GetMyGame();
  switch (action.kind) {
    case MenuAction::Kind::None:
      break;
    case MenuAction::Kind::SetPage:
      SetPage(action.page);
      // The old selection could lie past the end of a shorter page, such as row 5 of the main page
      // on the three-row start page.
      selectedItem_ = 1;
      break;
    // The modes go 0, 1, 2 and back to 0: from 2 the sum is 2 + 3 + 1 = 6, whose remainder is 0. A
    // stored -1 gives -1 + 4 = 3 and so 0 as well.
    case MenuAction::Kind::CycleMode:
      // The remainder keeps a mode read from an edited file (negative, or
      // past the last) inside the three modes after one press.
      if (game) game->gameMode = ((game->gameMode % 3) + 3 + 1) % 3;
      SetPage(page_);
      break;
    case MenuAction::Kind::ToggleFullscreen:
      if (game) game->AutoToggleFullScreen();
      // Drawn again after the switch, so the label shows the new state; the selection stays on
      // this row.
      SetPage(page_);
      break;
    case MenuAction::Kind::ToggleMouseCycle:
      if (game) game->mouseCycle ^= 1;
      SetPage(page_);
      break;
    case MenuAction::Kind::GoToLevel:
      if (game) game->GoToLevel(Core::String(action.level));
      break;
    case MenuAction::Kind::Exit:
      // The program ends whether or not the file could be written.
      if (game) game->SaveOptions();
      Engine::Application::Quit();
      break;
  }
}

void Menu::CheckInput() {
  Input::Mouse* mouse = Input::Mouse::GetCurrent();
  if (mouse && mouse->IsTriggered(0)) {
    std::int32_t dx = 0, dy = 0;
    PointerFromCentre(dx, dy);
    // A click acts on selectedItem_ and not on a row worked out from the click, so it relies on
    // Update having moved the selection first.
    if (IsInMenuClickArea(dx, dy, top_, itemCount_)) Activate();
    // A click outside the rows also ends the check, so the keys are not looked at in that update.
    return;
  }
  Input::Keyboard* keyboard = Input::Keyboard::GetCurrent();
  if (!keyboard) return;
  if (keyboard->IsTriggered(Key::kReturn)) {
    Activate();
  } else if (keyboard->IsTriggered(Key::kSpace)) {
    Activate();
  } else if (keyboard->IsTriggered(Key::kEscape)) {
    // The last row is Back on each sub-page and Exit on the main page, so Escape goes one page up
    // or ends the program.
    selectedItem_ = itemCount_;
    Activate();
  }
}

void Menu::UpdateDescription() {
  const MyGame* game = GetMyGame();
  SetTextOf(kMenuDescriptionText, GetMenuDescription(page_, selectedItem_, game ? game->gameMode : 0));
}

void Menu::OnStart() {
  if (GUI::HUD* hud = GUI::HUD::GetInstance()) hud->ShowCursor(true);
  SetTextOf(kMenuMarkerTexts[0], ">");
  for (int i = 1; i < 4; ++i) SetTextOf(kMenuMarkerTexts[i], kEmpty);
  selectedItem_ = 1;
  // With the last position at the centre, a pointer resting anywhere else counts as moved in the
  // first update and can select the row under it.
  lastMouseX_ = 0;
  lastMouseY_ = 0;
  SetPage(MenuPage::kMain);
  selectedItem_ = 1;
  top_ = kTop;
  // Takes off a pause that was still on when the menu opened.
  if (MyGame* game = GetMyGame()) game->paused = 0;
}

void Menu::Update(float dt) {
  (void)dt;
  std::int32_t dx = 0, dy = 0;
  PointerFromCentre(dx, dy);
  // Only a pointer that moved may change the selection; otherwise a mouse resting on a row would
  // undo each key press.
  if ((dx != lastMouseX_ || dy != lastMouseY_) && dx >= -kColumnHalfWidth && dx <= kColumnHalfWidth && dy < top_) {
    if (const std::int32_t band = GetMenuBand(dx, dy, top_, itemCount_)) selectedItem_ = band;
  }
  lastMouseX_ = dx;
  lastMouseY_ = dy;

  if (Input::Keyboard* keyboard = Input::Keyboard::GetCurrent()) {
    if (keyboard->IsTriggered(Key::kW) || keyboard->IsTriggered(Key::kUp)) {
      // The selection stops at the first and last rows and does not wrap around.
      if (selectedItem_ > 1) --selectedItem_;
    }
    if (keyboard->IsTriggered(Key::kS) || keyboard->IsTriggered(Key::kDown)) {
      if (selectedItem_ < itemCount_) ++selectedItem_;
    }
  }

  if (selectedItem_ >= 1 && selectedItem_ <= kMenuItemCount) {
    for (int i = 0; i < kMenuItemCount; ++i) SetTextOf(kMenuMarkerTexts[i], i + 1 == selectedItem_ ? ">" : kEmpty);
  }

  // Runs after the markers are written, so when it opens another page the marker moves to row 1 at
  // the next update. The description comes after it and already matches the new page.
  CheckInput();
  UpdateDescription();
}

}  // namespace Brenlow

// The menu's tables without a window: the items of every page with the
// option strings, what each item does, the description lines, and the
// mouse bands with the click area.

#include <gtest/gtest.h>

#include <string>

#include "game/brenlow_Menu.h"

namespace {

using Brenlow::MenuAction;
using Kind = Brenlow::MenuAction::Kind;

// Flattens a page into one string: each item slot followed by a bar, then itemCount. Unused slots
// hold a single space, so page 13 with three items reads "Stage 3-1|Stage 3-2|Back| | |3", and a
// wrong count or a stale slot shows up in the same comparison.
std::string Join(const Brenlow::MenuPageContent& content) {
  std::string out;
  for (const auto& item : content.items) out += std::string(item.c_str()) + "|";
  return out + std::to_string(content.itemCount);
}

TEST(MenuTables, PagesListTheirItemsWithTheOptionsAsTheyStand) {
  struct Case {
    int page;
    Brenlow::MenuOptionState options;
    const char* expected;
  };
  // The three option values are fullscreen, mouse cycle and mode. Mouse cycle counts as on for a
  // nonzero value, hence the row with 5, and the modes 7 and -1 leave the name after "Mode: "
  // empty instead of failing the page.
  const Case cases[] = {
      {0, {}, "Play|Levels|Options|Credits|Exit|5"},
      {-1, {false, 0, 0}, "Start Game|Mode: QUICK/CASUAL|Back| | |3"},
      {1, {false, 0, 1}, "Level 1|Level 2|Level 3|Mode: CHALLENGE|Back|5"},
      {2, {true, 1, 2}, "Fullscreen: ON|Mouse Cycle: ON|Mode: EXTREME|Back| |4"},
      {2, {false, 0, 7}, "Fullscreen: OFF|Mouse Cycle: OFF|Mode: |Back| |4"},
      {2, {false, 5, -1}, "Fullscreen: OFF|Mouse Cycle: ON|Mode: |Back| |4"},
      {11, {}, "Stage 1-1|Stage 1-2|Stage 1-3|Back| |4"},
      {12, {}, "Stage 2-1|Stage 2-2|Stage 2-3|Back| |4"},
      {13, {}, "Stage 3-1|Stage 3-2|Back| | |3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Brenlow::MenuPageContent content;
    // An assert, because content is not filled for a refused page and comparing it would only add
    // noise.
    ASSERT_TRUE(Brenlow::GetMenuPageContent(c.page, c.options, content));
    EXPECT_EQ(Join(content), c.expected);
  }
  // Pages the menu does not have leave the content alone.
  for (int page : {-2, 3, 10, 14}) {
    Brenlow::MenuPageContent content;
    // None of the pages above has 9 items, so the value survives only if the refused call wrote
    // nothing to it.
    content.itemCount = 9;
    EXPECT_FALSE(Brenlow::GetMenuPageContent(page, {}, content));
    EXPECT_EQ(content.itemCount, 9);
  }
}

TEST(MenuTables, EveryItemOfEveryPageDoesWhatItSays) {
  struct Case {
    int page, item;
    Kind kind;
    int target;          // the page for SetPage
    const char* level;   // the level for GoToLevel
  };
  // Items count from 1, so {0, 0} and {0, 6} lie just outside the main page at either end. Slots
  // that are only padding, such as item 4 of page -1, and the unknown page 3 give None too. The
  // Back items lead one level up: the stage pages 11 to 13 return to page 1, and pages -1, 1 and 2
  // return to page 0.
  const Case cases[] = {
      {0, 1, Kind::SetPage, -1, nullptr},        {0, 2, Kind::SetPage, 1, nullptr},
      {0, 3, Kind::SetPage, 2, nullptr},         {0, 4, Kind::GoToLevel, 0, "credits"},
      {0, 5, Kind::Exit, 0, nullptr},            {-1, 1, Kind::GoToLevel, 0, "level11"},
      {-1, 2, Kind::CycleMode, 0, nullptr},      {-1, 3, Kind::SetPage, 0, nullptr},
      {-1, 4, Kind::None, 0, nullptr},           {-1, 5, Kind::None, 0, nullptr},
      {1, 1, Kind::SetPage, 11, nullptr},        {1, 2, Kind::SetPage, 12, nullptr},
      {1, 3, Kind::SetPage, 13, nullptr},        {1, 4, Kind::CycleMode, 0, nullptr},
      {1, 5, Kind::SetPage, 0, nullptr},         {2, 1, Kind::ToggleFullscreen, 0, nullptr},
      {2, 2, Kind::ToggleMouseCycle, 0, nullptr}, {2, 3, Kind::CycleMode, 0, nullptr},
      {2, 4, Kind::SetPage, 0, nullptr},         {2, 5, Kind::None, 0, nullptr},
      {11, 1, Kind::GoToLevel, 0, "level11"},    {11, 2, Kind::GoToLevel, 0, "level12"},
      {11, 3, Kind::GoToLevel, 0, "level13"},    {11, 4, Kind::SetPage, 1, nullptr},
      {11, 5, Kind::None, 0, nullptr},           {12, 1, Kind::GoToLevel, 0, "level21"},
      {12, 2, Kind::GoToLevel, 0, "level22"},    {12, 3, Kind::GoToLevel, 0, "level23"},
      {12, 4, Kind::SetPage, 1, nullptr},        {13, 1, Kind::GoToLevel, 0, "level31"},
      {13, 2, Kind::GoToLevel, 0, "level32"},    {13, 3, Kind::SetPage, 1, nullptr},
      {13, 4, Kind::None, 0, nullptr},           {0, 0, Kind::None, 0, nullptr},
      {0, 6, Kind::None, 0, nullptr},            {3, 1, Kind::None, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.item));
    const MenuAction action = Brenlow::GetMenuAction(c.page, c.item);
    EXPECT_EQ(action.kind, c.kind);
    // The page and the level are compared only for the kinds that use them; the 0 and nullptr in
    // the other rows assert nothing.
    if (c.kind == Kind::SetPage) {
      EXPECT_EQ(action.page, c.target);
    }
    if (c.kind == Kind::GoToLevel) {
      EXPECT_STREQ(action.level, c.level);
    }
  }
}

TEST(MenuTables, DescriptionsFollowThePageTheItemAndTheMode) {
  struct Case {
    int page, item, mode;
    const char* text;
  };
  // One space and an empty string are different answers. An item that exists but has nothing to
  // say gives " ", as Back on page 1 does, while a missing item, an unknown page or an unknown
  // mode gives "". The mode changes the text of the mode item alone: item 2 of page -1, item 4 of
  // page 1 and item 3 of page 2.
  const Case cases[] = {
      {0, 1, 0, "       Play the game "},
      {0, 2, 0, "   Jump to a specific stage"},
      {0, 3, 0, "   Change the game options"},
      {0, 4, 0, "    View the credits screen"},
      {0, 5, 0, "       Exit the game"},
      {-1, 1, 0, " "},
      {-1, 2, 0, "  Balls regenerate over time"},
      {-1, 2, 1, "  Limited quantity of balls"},
      {-1, 2, 2, "Very limited quantity of balls"},
      {-1, 2, 3, ""},
      {-1, 3, 0, " "},
      {-1, 4, 0, ""},
      {1, 1, 0, " "},
      {1, 4, 2, "Very limited quantity of balls"},
      {1, 5, 0, " "},
      {2, 1, 0, "Change between windowed/fullscreen"},
      {2, 2, 0, " Use right click to change balls"},
      {2, 3, 1, "  Limited quantity of balls"},
      {2, 4, 0, " "},
      {2, 5, 0, ""},
      {11, 4, 0, " "},
      {12, 1, 0, " "},
      {12, 5, 0, ""},
      {13, 3, 0, " "},
      {13, 4, 0, ""},
      {7, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.item) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(std::string(Brenlow::GetMenuDescription(c.page, c.item, c.mode).c_str()), c.text);
  }
}

TEST(MenuTables, MouseBandsAndTheClickArea) {
  struct Case {
    int dx, dy, itemCount;
    int band;
    bool click;
  };
  // Lower items have smaller dy. Band 1 runs from 14 down to -34, and each later band covers 50
  // units: -35 opens band 2, -85 band 3, -135 band 4 and -185 band 5, which ends at -234.
  // Sideways, 199 either way is inside and 200 is outside. With three items the area stops after
  // -134, with four before -185.
  const Case cases[] = {
      {0, 14, 5, 1, true},      {0, 15, 5, 0, false},     {0, 500, 5, 0, false},  // band 1: below top only
      {0, -34, 5, 1, true},     {0, -35, 5, 2, true},     {0, -85, 5, 3, true},
      {0, -135, 5, 4, true},    {0, -185, 5, 5, true},    {0, -234, 5, 5, true},
      {0, -235, 5, 0, false},   {199, 0, 5, 1, true},     {-199, 0, 5, 1, true},
      {200, 0, 5, 0, false},    {-200, -100, 5, 0, false},
      // Short pages ignore the bands they do not have, and their click area
      // ends below their last item.
      {0, -140, 3, 0, false},   {0, -134, 3, 3, true},    {0, -190, 3, 0, false},
      {0, -150, 4, 4, true},    {0, -190, 4, 0, false},   {0, -185, 4, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " of " + std::to_string(c.itemCount));
    EXPECT_EQ(Brenlow::GetMenuBand(c.dx, c.dy, Brenlow::Menu::kTop, c.itemCount), c.band);
    EXPECT_EQ(Brenlow::IsInMenuClickArea(c.dx, c.dy, Brenlow::Menu::kTop, c.itemCount), c.click);
  }
}

// Modes outside 0 to 2 must yield an empty string, not null: EXPECT_STREQ treats a null pointer
// and "" as different.
TEST(MenuTables, ModeNames) {
  EXPECT_STREQ(Brenlow::GetModeName(0), "QUICK/CASUAL");
  EXPECT_STREQ(Brenlow::GetModeName(1), "CHALLENGE");
  EXPECT_STREQ(Brenlow::GetModeName(2), "EXTREME");
  EXPECT_STREQ(Brenlow::GetModeName(3), "");
  EXPECT_STREQ(Brenlow::GetModeName(-1), "");
}

}  // namespace

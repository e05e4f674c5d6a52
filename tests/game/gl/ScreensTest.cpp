// The screens in a running game: the intro's schedule frame by frame and
// its skip keys, the win screens and the credits going on by click only,
// the content of the menu, the credits and the intro, and the menu's pages
// reached by keys and by the mouse.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/brenlow_FindObject.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_Screens.h"
#include "game/brenlow_SoundClass.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_HUD.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "input/Input_KeyCodes.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_Window.h"
#include "tests/game/GameDriverSupport.h"

namespace {

constexpr int kEnter = Brenlow::Key::kReturn, kEscape = Brenlow::Key::kEscape, kSpace = Brenlow::Key::kSpace,
              kUp = Brenlow::Key::kUp, kDown = Brenlow::Key::kDown, kW = Brenlow::Key::kW, kS = Brenlow::Key::kS;
constexpr int kF11 = Input::EngineKey::Function(11);
constexpr int kClick = -1;  // a left click, in the key lists below

class ScreensTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }

  // One frame with the key (or the left button) down, one with it up.
  static void Tap(GameTest::GameDriver& driver, int key) {
    if (key == kClick) {
      driver.input.buttons = PAL::kMouseLeft;
    } else {
      driver.Press(key);
    }
    driver.Frame();
    if (key == kClick) {
      driver.input.buttons = 0;
    } else {
      driver.Release(key);
    }
    driver.Frame();
  }

  // The pointer relative to the window centre, y up.
  static void PointAt(GameTest::GameDriver& driver, int dx, int dy) { driver.PointerAt(512 + dx, 384 + dy); }

  static void EnterLevel(GameTest::GameDriver& driver, std::uint32_t index) {
    driver.Game().GoToLevel(index);
    driver.Frame();
    ASSERT_EQ(driver.Game().GetCurrentLevelIndex(), index);
  }

  static std::string TextOf(const char* name) {
    const Halvex::Text* text = Brenlow::FindObject<Halvex::Text>(name);
    return text ? text->GetText().c_str() : "<none>";
  }

  static std::string Items() {
    std::string out;
    for (const char* name : Brenlow::kMenuItemTexts) out += TextOf(name) + "|";
    return out;
  }

  static std::string Markers() {
    std::string out;
    for (const char* name : Brenlow::kMenuMarkerTexts) out += TextOf(name);
    return out;
  }

  static Brenlow::Menu* TheMenu() { return Brenlow::FindObject<Brenlow::Menu>("text01"); }
};

// ---- Intro ------------------------------------------------------------------

TEST_F(ScreensTest, TheIntroFadesItsLogosOnScheduleAndGoesToTheMenuAfterUpdate271) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.Frame();  // built and started, no update yet
  ASSERT_EQ(game.GetCurrentLevelIndex(), 13u);
  auto* maker = Brenlow::FindObject<Halvex::Sprite>("sprite3");
  auto* engine = Brenlow::FindObject<Halvex::Sprite>("sprite1");
  auto* cover = Brenlow::FindObject<Halvex::Sprite>("sprite2");
  auto* backdrop = Brenlow::FindObject<Halvex::Sprite>("sprite0");
  ASSERT_TRUE(maker && engine && cover && backdrop);
  EXPECT_EQ(maker->GetOpacity(), 0.0f);
  EXPECT_EQ(engine->GetOpacity(), 0.0f);

  // After update u (frame u + 1): the two opacities in steps of 0.0167
  // and whether the cover still shows.
  struct Row {
    int update;
    double makerSteps, engineSteps;
    bool coverVisible;
  };
  const Row rows[] = {
      {1, 0, 0, true},    {31, 0, 0, true},    {32, 1, 0, true},   {90, 59, 0, true},
      {91, 58, 0, true},  {150, -1, 0, true},  {151, -1, 1, false}, {210, -1, 60, false},
      {211, -1, 59, false}, {270, -1, 0, false}, {271, -1, 0, false},
  };
  int update = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.update);
    while (update < row.update) {
      driver.Frame();
      ++update;
      ASSERT_EQ(game.GetCurrentLevelIndex(), 13u) << "left the intro after update " << update;
    }
    EXPECT_NEAR(maker->GetOpacity(), row.makerSteps * 0.0167, 1e-4);
    EXPECT_NEAR(engine->GetOpacity(), row.engineSteps * 0.0167, 1e-4);
    EXPECT_EQ(cover->GetVisible(), row.coverVisible);
    EXPECT_TRUE(backdrop->GetVisible());
    EXPECT_EQ(backdrop->GetOpacity(), 1.0f);
  }
  // Not clamped: a full fade in and out of the maker's logo ends below 0.
  EXPECT_LT(maker->GetOpacity(), 0.0f);
  driver.Frame();  // update 272 starts with the switch
  EXPECT_EQ(game.GetCurrentLevelIndex(), 0u);
}

TEST_F(ScreensTest, AFullscreenIntroStartsSixtyUpdatesLater) {
  const GameTest::OwnWindow ownWindow;
  const GameTest::FullscreenDesktop desktop;
  GameTest::GameDriver driver("blheader\n0\n1\n0\n5\n1\n");
  Brenlow::MyGame& game = driver.Game();
  driver.Frame();
  ASSERT_TRUE(game.IsFullScreen());
  auto* intro = dynamic_cast<Brenlow::IntroClass*>(game.GetCurrentLevel());
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->GetFrameCounter(), Brenlow::IntroSchedule::kFullscreenStart);
  auto* maker = Brenlow::FindObject<Halvex::Sprite>("sprite3");
  driver.Frames(91);
  EXPECT_EQ(maker->GetOpacity(), 0.0f);
  driver.Frame();
  EXPECT_NEAR(maker->GetOpacity(), 0.0167, 1e-6);
  driver.Frames(330 - 92);
  EXPECT_EQ(game.GetCurrentLevelIndex(), 13u);
  driver.Frame();  // update 331 asks
  EXPECT_EQ(game.GetCurrentLevelIndex(), 13u);
  driver.Frame();
  EXPECT_EQ(game.GetCurrentLevelIndex(), 0u);
}

TEST_F(ScreensTest, AClickEscapeSpaceOrEnterSkipsTheIntro) {
  for (int key : {kClick, kEscape, kSpace, kEnter}) {
    SCOPED_TRACE(key);
    GameTest::GameDriver driver;
    // The input devices ignore what is held at their first poll after a
    // reset, so the earliest press that counts comes at the second update.
    driver.FirstUpdate();
    if (key == kClick) {
      driver.input.buttons = PAL::kMouseLeft;
    } else {
      driver.Press(key);
    }
    driver.Frame();  // update 2 asks
    EXPECT_EQ(driver.Game().GetCurrentLevelIndex(), 13u);
    driver.Frame();
    EXPECT_EQ(driver.Game().GetCurrentLevelIndex(), 0u);
  }
}

TEST_F(ScreensTest, TheIntroContentIsFourHudSpritesOverAWhiteBackdrop) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();  // a layer files what was added at its first update
  std::vector<Halvex::GameObject*> objects;
  game.GetCurrentLevel()->GetLayer(0u)->GetGameObjects(objects);
  ASSERT_EQ(objects.size(), 4u);
  struct Row {
    const char* name;
    const char* animation;
    int actor;
    float scale, z;
  };
  const Row rows[] = {{"sprite0", "WHITE", 49, 100, 0},
                      {"sprite1", "HLVX", 50, 1, 1},
                      {"sprite2", "WHITE", 49, 100, 2},
                      {"sprite3", "WOLMARK", 51, 0.5f, 3}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    auto* sprite = dynamic_cast<Halvex::Sprite*>(objects[i]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetName(), rows[i].name);
    EXPECT_EQ(sprite->GetCurrentAnimationName(), rows[i].animation);
    EXPECT_EQ(sprite->GetCollisionActorIndex(), rows[i].actor);
    EXPECT_EQ(sprite->GetScaleX(), rows[i].scale);
    EXPECT_EQ(sprite->GetScaleY(), rows[i].scale);
    EXPECT_EQ(sprite->GetZOrder(), rows[i].z);
    EXPECT_EQ(sprite->GetPosition(), Math::Vector2D(0, 0));
    EXPECT_TRUE(sprite->IsHUDObject());
  }
  for (std::uint32_t k = 1; k < 3; ++k) {
    std::vector<Halvex::GameObject*> rest;
    game.GetCurrentLevel()->GetLayer(k)->GetGameObjects(rest);
    EXPECT_EQ(rest.size(), k == 2 ? 1u : 0u);  // the screen's camera
  }
}

// The menu's arrow is the GUI's cursor; a stage draws its crosshair sprite
// instead. The HUD draws the cursor it chose in the frame before: were the
// arrow still chosen when the stage's first frame ran, it would be drawn
// over that frame and the next, beside the crosshair.
TEST_F(ScreensTest, AStageShowsOnePointerFromItsFirstFrame) {
  GameTest::GameDriver driver;
  driver.FirstUpdate();
  GUI::CursorManager* cursors = GUI::CursorManager::GetInstance();
  ASSERT_NE(cursors, nullptr);
  for (std::uint32_t stage : {1u, 7u}) {
    SCOPED_TRACE(stage);
    EnterLevel(driver, 0);
    driver.Frame();
    ASSERT_TRUE(GUI::HUD::GetInstance()->IsCursorVisible());
    ASSERT_NE(cursors->GetCursor().Get(), nullptr) << "the menu shows its arrow";
    EnterLevel(driver, stage);
    EXPECT_FALSE(GUI::HUD::GetInstance()->IsCursorVisible());
    EXPECT_EQ(cursors->GetCursor().Get(), nullptr) << "the arrow is still chosen after the stage's first frame";
    ASSERT_NE(Brenlow::FindObject<Halvex::Sprite>("cursor"), nullptr);
  }
}

// ---- Win screens and credits -------------------------------------------------

TEST_F(ScreensTest, WinScreensAndTheCreditsGoOnByAClickOnly) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  struct Row {
    std::uint32_t from, to;
  };
  for (const Row& row : {Row{4, 5}, Row{8, 9}, Row{11, 12}, Row{12, 0}}) {
    SCOPED_TRACE(row.from);
    GUI::HUD::GetInstance()->ShowCursor(false);
    EnterLevel(driver, row.from);
    EXPECT_TRUE(GUI::HUD::GetInstance()->IsCursorVisible());
    for (int key : {kEnter, kEscape, kSpace, kS}) Tap(driver, key);
    driver.Frames(30);
    EXPECT_EQ(game.GetCurrentLevelIndex(), row.from);
    Tap(driver, kClick);
    EXPECT_EQ(game.GetCurrentLevelIndex(), row.to);
  }
}

TEST_F(ScreensTest, AWinScreensPictureIsThePlainSpriteOfItsSecondLayer) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  for (std::uint32_t index : {4u, 8u, 11u}) {
    SCOPED_TRACE(index);
    EnterLevel(driver, index);
    std::vector<Halvex::GameObject*> hud, pictures;
    game.GetCurrentLevel()->GetLayer(0u)->GetGameObjects(hud);
    game.GetCurrentLevel()->GetLayer(1u)->GetGameObjects(pictures);
    EXPECT_TRUE(hud.empty());
    ASSERT_EQ(pictures.size(), 1u);
    auto* picture = dynamic_cast<Halvex::Sprite*>(pictures[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetName(), "sprite0");
    EXPECT_EQ(picture->GetCurrentAnimationName(), "Animation1");
    EXPECT_EQ(picture->GetCollisionActorIndex(), 39);
    EXPECT_FALSE(picture->IsHUDObject());
  }
}

TEST_F(ScreensTest, TheCreditsColumnsPairUpLineByLine) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  EnterLevel(driver, 12);
  std::vector<Halvex::GameObject*> texts;
  game.GetCurrentLevel()->GetLayer(0u)->GetGameObjectsByName("text0", texts);
  ASSERT_EQ(texts.size(), 2u);
  const auto lines = [](const Halvex::GameObject* object) {
    std::vector<std::string> out;
    std::istringstream in(static_cast<const Halvex::Text*>(object)->GetText().c_str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const std::string left = static_cast<Halvex::Text*>(texts[0])->GetText().c_str();
  const std::string right = static_cast<Halvex::Text*>(texts[1])->GetText().c_str();
  EXPECT_EQ(left.back(), '\n');
  EXPECT_NE(right.back(), '\n');
  const auto roles = lines(texts[0]);
  const auto names = lines(texts[1]);
  ASSERT_EQ(roles.size(), 23u);
  ASSERT_EQ(names.size(), 23u);
  EXPECT_EQ(roles[0], std::string(33, ' ') + "-- Credits --");
  EXPECT_EQ(roles[2], "President");
  EXPECT_EQ(roles[7], "Producer / ");
  EXPECT_EQ(roles[17], "Special thanks to:");
  EXPECT_EQ(roles[19].front(), '"');
  EXPECT_EQ(roles[22].back(), '"');
  // A name stands beside every role line that has one, and nowhere else.
  int named = 0;
  for (std::size_t i = 0; i < 23; ++i) named += names[i].empty() ? 0 : 1;
  EXPECT_EQ(named, 9);
  for (std::size_t i : {2u, 4u, 5u, 8u, 11u, 14u, 19u, 20u, 22u}) EXPECT_FALSE(names[i].empty()) << i;
  EXPECT_EQ(names[19].back(), ' ');
  EXPECT_EQ(texts[0]->GetPosition(), Math::Vector2D(-196, 120));
  EXPECT_EQ(texts[1]->GetPosition(), Math::Vector2D(44, 120));
}

// ---- Menu ---------------------------------------------------------------------

TEST_F(ScreensTest, TheMenuBuildsItsFifteenObjectsAndStartsOnTheMainPage) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.paused = 1;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EnterLevel(driver, 0);
    std::vector<Halvex::GameObject*> objects;
    game.GetCurrentLevel()->GetLayer(0u)->GetGameObjects(objects);
    const char* const names[] = {"text01", "text11", "text21", "text0",     "text1",     "text2",   "text3", "text31",
                                 "text41", "text4",  "text_desc", "soundtext", "menubgm", "sprite0", "sound"};
    ASSERT_EQ(objects.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(objects[i]->GetName(), names[i]) << i;
    EXPECT_STREQ(objects[0]->GetClassName(), "Menu");
    EXPECT_STREQ(objects[14]->GetClassName(), "SoundClass");
    EXPECT_TRUE(static_cast<Halvex::Sound*>(objects[12])->GetLooping());
    EXPECT_EQ(game.paused, 0);
    EXPECT_EQ(Items(), "Play|Levels|Options|Credits|Exit|");
    EXPECT_EQ(TheMenu()->GetPage(), 0);
    EXPECT_EQ(TheMenu()->GetSelectedItem(), 1);
    driver.Frame();
    EXPECT_EQ(Markers(), ">    ");
    EXPECT_EQ(TextOf("text_desc"), "       Play the game ");
    EXPECT_EQ(TextOf("soundtext"), "-||   +");
    EXPECT_EQ(Brenlow::FindObject<Brenlow::SoundClass>("sound")->GetPosition(), Math::Vector2D(350, -325));
    game.GoToLevel(13u);
    driver.Frame();
  }
}

TEST_F(ScreensTest, MenuTransitionsByKeys) {
  struct Case {
    std::vector<int> keys;
    int page;             // where the menu stands after them
    int item;
    const char* level;    // or the level it asked for
  };
  const Case cases[] = {
      {{}, 0, 1, nullptr},
      {{kEnter}, -1, 1, nullptr},
      {{kSpace}, -1, 1, nullptr},
      {{kS, kEnter}, 1, 1, nullptr},
      {{kDown, kDown, kEnter}, 2, 1, nullptr},
      {{kS, kS, kS}, 0, 4, nullptr},
      {{kS, kS, kS, kS, kS, kS}, 0, 5, nullptr},  // no wrap-around
      {{kW, kUp}, 0, 1, nullptr},
      {{kS, kS, kW}, 0, 2, nullptr},
      {{kS, kS, kS, kEnter}, 0, 4, "credits"},
      {{kEnter, kEnter}, -1, 1, "level11"},
      {{kEnter, kEscape}, 0, 1, nullptr},
      {{kEnter, kS, kS, kEnter}, 0, 1, nullptr},
      {{kEnter, kS, kS, kS}, -1, 3, nullptr},  // three items
      {{kS, kEnter, kEnter}, 11, 1, nullptr},
      {{kS, kEnter, kEnter, kS, kEnter}, 11, 2, "level12"},
      {{kS, kEnter, kEnter, kS, kS, kEnter}, 11, 3, "level13"},
      {{kS, kEnter, kEnter, kEscape}, 1, 1, nullptr},
      {{kS, kEnter, kS, kEnter}, 12, 1, nullptr},
      {{kS, kEnter, kS, kEnter, kEnter}, 12, 1, "level21"},
      {{kS, kEnter, kS, kEnter, kS, kEnter}, 12, 2, "level22"},
      {{kS, kEnter, kS, kEnter, kS, kS, kEnter}, 12, 3, "level23"},
      {{kS, kEnter, kS, kS, kEnter}, 13, 1, nullptr},
      {{kS, kEnter, kS, kS, kEnter, kEnter}, 13, 1, "level31"},
      {{kS, kEnter, kS, kS, kEnter, kS, kEnter}, 13, 2, "level32"},
      {{kS, kEnter, kS, kS, kEnter, kS, kS, kEnter}, 1, 1, nullptr},
      {{kS, kEnter, kS, kS, kS, kS, kEnter}, 0, 1, nullptr},
      {{kS, kEnter, kEscape}, 0, 1, nullptr},
      {{kS, kS, kEnter, kEscape}, 0, 1, nullptr},
      {{kS, kS, kEnter, kS, kS, kS, kEnter}, 0, 1, nullptr},
  };
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  for (const Case& c : cases) {
    std::string trace;
    for (int key : c.keys) trace += std::to_string(key) + " ";
    SCOPED_TRACE(trace);
    EnterLevel(driver, 0);
    for (int key : c.keys) Tap(driver, key);
    if (c.level) {
      // The request was carried out at the start of the frame after it.
      EXPECT_EQ(game.GetCurrentLevel()->GetName(), c.level);
      continue;
    }
    ASSERT_EQ(game.GetCurrentLevelIndex(), 0u);
    EXPECT_EQ(TheMenu()->GetPage(), c.page);
    EXPECT_EQ(TheMenu()->GetSelectedItem(), c.item);
  }
}

// The tests' Xvfb has no window manager, so nothing makes a window cover
// the display: a first start without options.txt asks for fullscreen and
// stays a window, and the options page says so, also after the item is
// chosen. F11 does not move the window either.
TEST_F(ScreensTest, WhereFullscreenIsNotCarriedOutTheOptionsPageSaysOff) {
  const GameTest::OwnWindow ownWindow;
  GameTest::GameDriver driver(std::nullopt);
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  EXPECT_FALSE(game.IsFullScreen());
  PAL::Window* window = PAL::Window::GetMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsDecorated());
  int startX = 0, startY = 0;
  window->GetPosition(startX, startY);
  EnterLevel(driver, 0);
  Tap(driver, kS);
  Tap(driver, kS);
  Tap(driver, kEnter);
  EXPECT_EQ(Items(), "Fullscreen: OFF|Mouse Cycle: ON|Mode: QUICK/CASUAL|Back| |");
  Tap(driver, kEnter);
  EXPECT_FALSE(game.IsFullScreen());
  EXPECT_EQ(Items(), "Fullscreen: OFF|Mouse Cycle: ON|Mode: QUICK/CASUAL|Back| |");
  for (int press = 0; press < 4; ++press) Tap(driver, kF11);
  EXPECT_FALSE(game.IsFullScreen());
  int x = -1, y = -1;
  window->GetPosition(x, y);
  EXPECT_EQ(x, startX);
  EXPECT_EQ(y, startY);
}

TEST_F(ScreensTest, OptionItemsChangeAtOnceAndKeepTheSelection) {
  const GameTest::OwnWindow ownWindow;
  const GameTest::FullscreenDesktop desktop;
  GameTest::GameDriver driver("blheader\n0\n1\n0\n5\n0\n");
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  EnterLevel(driver, 0);
  Tap(driver, kS);
  Tap(driver, kS);
  Tap(driver, kEnter);
  EXPECT_EQ(Items(), "Fullscreen: OFF|Mouse Cycle: ON|Mode: QUICK/CASUAL|Back| |");
  EXPECT_EQ(TextOf("text_desc"), "Change between windowed/fullscreen");
  Tap(driver, kEnter);
  EXPECT_TRUE(game.IsFullScreen());
  EXPECT_EQ(Items(), "Fullscreen: ON|Mouse Cycle: ON|Mode: QUICK/CASUAL|Back| |");
  Tap(driver, kEnter);
  EXPECT_FALSE(game.IsFullScreen());
  Tap(driver, kS);
  EXPECT_EQ(TextOf("text_desc"), " Use right click to change balls");
  Tap(driver, kEnter);
  EXPECT_EQ(game.mouseCycle, 0);
  EXPECT_EQ(Items(), "Fullscreen: OFF|Mouse Cycle: OFF|Mode: QUICK/CASUAL|Back| |");
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 2);
  Tap(driver, kS);
  EXPECT_EQ(TextOf("text_desc"), "  Balls regenerate over time");
  const char* const modes[] = {"CHALLENGE", "EXTREME", "QUICK/CASUAL"};
  const char* const descriptions[] = {"  Limited quantity of balls", "Very limited quantity of balls",
                                      "  Balls regenerate over time"};
  for (int i = 0; i < 3; ++i) {
    Tap(driver, kSpace);
    EXPECT_EQ(game.gameMode, (i + 1) % 3);
    EXPECT_EQ(TextOf("text21"), std::string("Mode: ") + modes[i]);
    EXPECT_EQ(TextOf("text_desc"), descriptions[i]);
    EXPECT_EQ(TheMenu()->GetSelectedItem(), 3);
    EXPECT_EQ(Markers(), "  >  ");
  }
  // A mode from an edited file shows alone and comes back into the cycle.
  game.gameMode = 7;
  Tap(driver, kW);
  Tap(driver, kS);
  EXPECT_EQ(TextOf("text_desc"), "");
  Tap(driver, kEnter);
  EXPECT_EQ(game.gameMode, 2);
  // The same mode item on the start page and the level page.
  Tap(driver, kEscape);
  Tap(driver, kEnter);
  Tap(driver, kS);
  Tap(driver, kEnter);
  EXPECT_EQ(game.gameMode, 0);
  EXPECT_EQ(TextOf("text11"), "Mode: QUICK/CASUAL");
}

TEST_F(ScreensTest, TheMouseSelectsByBandsAndAClickActivatesTheSelection) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  // Entering with the pointer over item 2 selects it at once.
  PointAt(driver, 0, -50);
  EnterLevel(driver, 0);
  driver.Frame();
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 2);
  EXPECT_EQ(TextOf("text_desc"), "   Jump to a specific stage");
  // At rest over item 2, S selects item 3 and a click activates item 3.
  Tap(driver, kS);
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 3);
  Tap(driver, kClick);
  EXPECT_EQ(TheMenu()->GetPage(), 2);
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 1);
  // Four items: band 5 does not count, and a click there does nothing, not
  // even with Enter in the same frame.
  PointAt(driver, 0, -210);
  driver.Frame();
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 1);
  driver.Press(kEnter);
  Tap(driver, kClick);
  driver.Release(kEnter);
  EXPECT_EQ(TheMenu()->GetPage(), 2);
  // Outside the column nothing is selected.
  PointAt(driver, 250, -150);
  driver.Frame();
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 1);
  // Item 4 of the options page is "Back".
  PointAt(driver, -150, -150);
  driver.Frame();
  EXPECT_EQ(TheMenu()->GetSelectedItem(), 4);
  Tap(driver, kClick);
  EXPECT_EQ(TheMenu()->GetPage(), 0);
  // A band click on "Credits".
  PointAt(driver, 10, -160);
  Tap(driver, kClick);
  EXPECT_EQ(game.GetCurrentLevel()->GetName(), "credits");
}

}  // namespace

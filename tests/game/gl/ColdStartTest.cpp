// The whole program from a cold start on the engine's own main loop: the
// intro runs its course, the menu arrives after update 271 with its items,
// and Escape on the main page writes options.txt and ends the loop with
// exit code 0. Input comes from a fake source at the platform layer,
// changed at chosen frames by the application itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine_Application.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayRules.h"
#include "input/Input_KeyCodes.h"
#include "tests/game/MainLoopSupport.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace {

int gFramesRun = 0;

class ColdStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    folder_ = std::make_unique<GameTest::WorkingFolder>("blheader\n2\n0\n0\n7\n0\n");
    ASSERT_FALSE(folder_->Path().empty());
    input_.clientX = 0;
    input_.clientY = 0;
    input_.clientWidth = 1024;
    input_.clientHeight = 768;
  }

  InputTest::FakeInputSource input_;
  std::unique_ptr<GameTest::WorkingFolder> folder_;
};

TEST_F(ColdStartTest, IntroThenMenuThenEscapeWritesTheOptionsAndEndsTheLoop) {
  int menuFrame = 0;
  std::string items;
  constexpr int kEscapeFrame = 300;
  constexpr int kGiveUpFrame = 400;
  const int code = GameTest::RunMainLoop([&](GameTest::ScriptedGame& game, int frame) {
    gFramesRun = frame;
    // A menu that never takes the Escape must not hold the run forever.
    if (frame == kGiveUpFrame) Engine::Application::Quit();
    // What the frame before this one left.
    if (frame > 1 && !menuFrame && game.GetCurrentLevelIndex() == 0) menuFrame = frame - 1;
    if (frame == kEscapeFrame - 1) {
      for (const char* name : Brenlow::kMenuItemTexts) {
        const Halvex::Text* text = Brenlow::FindObject<Halvex::Text>(name);
        items += std::string(text ? text->GetText().c_str() : "<none>") + "|";
      }
    }
    // Read at the first frame; from here on only the menu's Exit writes it.
    if (frame == 10) std::remove("options.txt");
    std::uint8_t vk = 0;
    Input::VirtualKeyOfEngineCode(Brenlow::Key::kEscape, vk);
    input_.down[vk] = frame == kEscapeFrame ? 0x80 : 0;
  });
  EXPECT_EQ(code, 0);
  // Frame 1 builds the intro; frame u + 1 is update u. Update 271 asks for
  // the menu, which the next frame builds.
  EXPECT_EQ(menuFrame, 273);
  EXPECT_EQ(items, "Play|Levels|Options|Credits|Exit|");
  // The loop ended at the pump after the frame that took the Escape.
  EXPECT_EQ(gFramesRun, kEscapeFrame);
  EXPECT_EQ(folder_->Read("options.txt"), "blheader\n2\n0\n0\n7\n0\n");
}

}  // namespace

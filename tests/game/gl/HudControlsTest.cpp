// The HUD controls in a running game: the help text following the
// mouse-cycle option, the frame-rate text, and the speaker icon with its
// bar, its click zones and its place in the menu, in a running stage and
// in a paused one. The objects are added by hand, so nothing here depends
// on any level's content.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/brenlow_FindObject.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_HelpClass.h"
#include "game/brenlow_SoundClass.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "pal/PAL_InputSource.h"
#include "tests/game/GameDriverSupport.h"

namespace {

class HudControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }

  // The icon with its two animations and the bar beside it, in layer 0.
  static Brenlow::SoundClass* AddSoundControl(Brenlow::MyGame& game, bool withBar = true) {
    std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> animations;
    for (const char* picture : {"SOUNDON", "SOUNDOFF"}) {
      Core::SmartPtr<Halvex::SpriteAnimation> animation = new Halvex::SpriteAnimation(
          Halvex::Game::GetDirectory() + "\\Resources\\Animations\\" + picture + ".png", 1, 1, {1.0f});
      animation->SetName(picture);
      animations.push_back(animation);
    }
    if (withBar) {
      auto* bar = new Halvex::Text();
      bar->SetName("soundtext");
      bar->SetText("-|||||+");
      game.GetCurrentLevel()->GetLayer(0u)->AddGameObject(bar);
    }
    auto* icon = new Brenlow::SoundClass(animations);
    icon->SetName("sound");
    icon->SetPosition(564.0f, -186.0f);
    game.GetCurrentLevel()->GetLayer(0u)->AddGameObject(icon);
    return icon;
  }

  // A left click at a point relative to the window centre (y up), released
  // in the next frame.
  static void ClickAt(GameTest::GameDriver& driver, int dx, int dy) {
    driver.PointerAt(512 + dx, 384 + dy);
    driver.input.buttons = PAL::kMouseLeft;
    driver.Frame();
    driver.input.buttons = 0;
    driver.Frame();
  }
};

TEST_F(HudControlsTest, TheHelpTextFollowsTheMouseCycleOptionAndTheFrameRateShowsSixteenDecimals) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  auto* help = new Brenlow::HelpClass("        Q/E or 1/2/3", "");
  help->SetName("text0");
  auto* fps = new Brenlow::Framerate("FPS Counter", "");
  fps->SetName("fps");
  game.GetCurrentLevel()->GetLayer(0u)->AddGameObject(help);
  game.GetCurrentLevel()->GetLayer(0u)->AddGameObject(fps);
  game.mouseCycle = 1;
  driver.Frame();
  EXPECT_EQ(help->GetText(), Brenlow::kHelpTextRightClick);
  game.mouseCycle = 0;
  driver.Frame();
  EXPECT_EQ(help->GetText(), Brenlow::kHelpTextWheel);
  // Its own clone keeps its class and its rule.
  game.mouseCycle = 1;
  driver.Frame();
  EXPECT_EQ(help->GetText(), Brenlow::kHelpTextRightClick);

  const std::string text = fps->GetText().c_str();
  const auto dot = text.find('.');
  ASSERT_NE(dot, std::string::npos) << text;
  EXPECT_EQ(text.size() - dot - 1, 16u) << text;
  EXPECT_EQ(std::string(Brenlow::Framerate::Format(62.5).c_str()), "62.5000000000000000");
  EXPECT_EQ(std::string(Brenlow::Framerate::Format(1.0 / 0.0).c_str()), "0.0000000000000000");
}

TEST_F(HudControlsTest, TheSpeakerShowsTheMuteFlagAndTheBarAndTakesClicksInTheMenu) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.GoToLevel(0u);
  driver.Frame();
  ASSERT_EQ(game.GetCurrentLevelIndex(), 0u);
  Brenlow::SoundClass* icon = AddSoundControl(game);
  auto* bar = Brenlow::FindObject<Halvex::Text>("soundtext");
  ASSERT_NE(bar, nullptr);
  driver.Frame();
  // Started: the icon at its place, the bar beside it, five of ten volume.
  EXPECT_EQ(icon->GetPosition(), Math::Vector2D(350, -325));
  EXPECT_EQ(bar->GetPosition(), Math::Vector2D(370, -337));
  EXPECT_EQ(bar->GetText(), "-||   +");
  EXPECT_EQ(icon->GetCurrentAnimationIndex(), Brenlow::SoundClass::kSoundOn);

  // The icon mutes and unmutes.
  ClickAt(driver, 350, -325);
  EXPECT_EQ(game.soundOff, 1);
  EXPECT_EQ(icon->GetCurrentAnimationIndex(), Brenlow::SoundClass::kSoundOff);
  EXPECT_EQ(bar->GetText(), "-     +");
  ClickAt(driver, 365, -310);  // the corner at +15, +15
  EXPECT_EQ(game.soundOff, 0);

  // Plus from muted: two up and the sound back on.
  game.soundOff = 1;
  ClickAt(driver, 350 + 90, -325);
  EXPECT_EQ(game.soundOff, 0);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 7.0f);
  EXPECT_EQ(bar->GetText(), "-|||  +");
  ClickAt(driver, 350 + 90, -325);
  ClickAt(driver, 350 + 90, -325);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 10.0f);  // clamped
  EXPECT_EQ(bar->GetText(), "-|||||+");
  // Minus at +30; nothing between the signs or above the row.
  ClickAt(driver, 350 + 30, -325);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 8.0f);
  ClickAt(driver, 350 + 50, -325);
  ClickAt(driver, 350, -325 + 16);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 8.0f);
  EXPECT_EQ(game.soundOff, 0);
  // A pointer that only rests on the icon does nothing.
  driver.PointerAt(512 + 350, 384 - 325);
  driver.Frames(3);
  EXPECT_EQ(game.soundOff, 0);
  // In the menu the icon stays where it started.
  EXPECT_EQ(icon->GetPosition(), Math::Vector2D(350, -325));
}

TEST_F(HudControlsTest, InAStageTheSpeakerShowsOnlyWhilePausedAndTheBarFollowsAFrameLater) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.GoToLevel(1u);
  driver.Frame();
  Brenlow::SoundClass* icon = AddSoundControl(game);
  auto* bar = Brenlow::FindObject<Halvex::Text>("soundtext");
  driver.Frame();
  EXPECT_EQ(icon->GetPosition(), Math::Vector2D(1000, -1000));
  EXPECT_EQ(bar->GetPosition(), Math::Vector2D(370, -337));  // placed before the icon left
  driver.Frame();
  EXPECT_EQ(bar->GetPosition(), Math::Vector2D(1020, -1012));
  game.paused = 1;
  driver.Frame();
  EXPECT_EQ(icon->GetPosition(), Math::Vector2D(350, -325));
  EXPECT_EQ(bar->GetPosition(), Math::Vector2D(1020, -1012));
  driver.Frame();
  EXPECT_EQ(bar->GetPosition(), Math::Vector2D(370, -337));
  // Paused, the icon takes clicks as in the menu.
  ClickAt(driver, 350, -325);
  EXPECT_EQ(game.soundOff, 1);
}

TEST_F(HudControlsTest, WithoutItsBarTheSpeakerStillMutesAndChangesTheVolume) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.GoToLevel(0u);
  driver.Frame();
  Brenlow::SoundClass* icon = AddSoundControl(game, false);
  driver.Frame();
  EXPECT_EQ(icon->GetPosition(), Math::Vector2D(350, -325));
  ClickAt(driver, 350, -325);
  EXPECT_EQ(game.soundOff, 1);
  ClickAt(driver, 350 + 20, -325);
  EXPECT_EQ(game.soundOff, 0);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 3.0f);
}

}  // namespace

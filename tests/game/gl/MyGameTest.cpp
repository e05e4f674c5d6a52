// The game application through the headless frame driver: the start at the
// intro with the options applied, the per-frame keys, the paused physics
// step, the level road by index with its collision actors, and the options
// written back.

#include <gtest/gtest.h>

#include <cstdlib>

#include "collision2d/Collision_CollisionActor.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Level.h"
#include "input/Input_KeyCodes.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/game/GameDriverSupport.h"

#include <SDL.h>

#include "game/brenlow_MouseWheel.h"

namespace {

// Drives a game object one frame at a time and checks its start, keys, pause, level switches,
// options file and mouse wheel. A test usually builds a GameDriver, lets FirstUpdate or a first
// Frame apply the options, then changes a key, a field or the level and reads the result after a
// further Frame. That frame matters, since a request like GoToLevel is checked only once it has
// run. The current game, the physics step and the wheel sum are reached through static or free
// functions rather than an object the test owns.
constexpr int kF11 = 109, kF12 = 110;
constexpr int kPadPlus = Input::EngineKey::kAdd, kPadMinus = Input::EngineKey::kSubtract;
constexpr int kPadStar = Input::EngineKey::kMultiply;

class MyGameTest : public ::testing::Test {
protected:
  // A skip raised in SetUp also keeps the test body from running, so no driver is built without a
  // display.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(MyGameTest, TheGameStartsAtTheIntroWithItsSettingsAndTheOptionsApplied) {
  GameTest::GameDriver driver("blheader\n2\n0\n1\n3.5\n0\n");
  Brenlow::MyGame& game = driver.Game();
  EXPECT_EQ(Brenlow::GetMyGame(), &game);
  EXPECT_EQ(game.GetDesiredFrameRate(), 60.0);
  EXPECT_EQ(game.GetTitle(), "brenlow");
  // Still the value from before the options: the file's 3.5 shows up only after the first frame,
  // which also builds the level.
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 1.0f);
  EXPECT_FLOAT_EQ(Physics2D::PhysicsEngine::GetScale(), 15.0f);
  EXPECT_EQ(game.GetPhysicsEngine()->GetAccuracy(), 150u);
  EXPECT_EQ(game.GetCurrentLevel(), nullptr);
  EXPECT_EQ(game.GetResolutionWidth(), 1024u);
  EXPECT_EQ(game.GetResolutionHeight(), 768u);
  driver.Frame();
  ASSERT_NE(game.GetCurrentLevel(), nullptr);
  EXPECT_EQ(game.GetCurrentLevelIndex(), 13u);
  EXPECT_EQ(game.GetCurrentLevel()->GetName(), "intro");
  EXPECT_STREQ(game.GetCurrentLevel()->GetClassName(), "IntroClass");
  // The file's lines after the header land in order: 2 in gameMode, 0 in mouseCycle, 1 in
  // soundOff, 3.5 in the volume.
  EXPECT_EQ(game.gameMode, 2);
  EXPECT_EQ(game.mouseCycle, 0);
  EXPECT_EQ(game.soundOff, 1);
  EXPECT_EQ(game.paused, 0);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 3.5f);
  EXPECT_FALSE(game.IsFullScreen());
  EXPECT_EQ(game.GetCollisionAssets().size(), 52u);
}

TEST_F(MyGameTest, TheFrameRateIsLockedAt60) {
  Core::SmartPtr<Brenlow::MyGame> game = Brenlow::MakeApplication();
  EXPECT_TRUE(game->IsFrameRateLocked());
  EXPECT_EQ(game->GetDesiredFrameRate(), 60.0);
  EXPECT_EQ(game->GetStartingLevelIndex(), 13u);
  // No driver owns this game, so the test shuts it down itself.
  game->Shutdown();
}

TEST_F(MyGameTest, VolumeKeysStepByOnePointSixThenATenthAndMuteToggles) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  ASSERT_FLOAT_EQ(game.GetMasterVolume(), 5.0f);
  driver.Press(kPadPlus);
  driver.Frame();
  // The frame of the press adds 1.6 (5.0 to 6.6), and each held frame after it adds 0.1.
  EXPECT_NEAR(game.GetMasterVolume(), 6.6f, 1e-5);
  driver.Frame();
  EXPECT_NEAR(game.GetMasterVolume(), 6.7f, 1e-5);
  driver.Frames(40);
  // Forty more steps of 0.1 from 6.7 would give 10.7; the volume stops at 10.
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 10.0f);
  driver.Release(kPadPlus);
  // A frame with the key up, so that the release is seen before the next key goes down.
  driver.Frame();
  // Mute, then a volume key turns the sound back on.
  driver.Press(kPadStar);
  driver.Frame();
  EXPECT_EQ(game.soundOff, 1);
  driver.Frame();  // held: no second toggle
  EXPECT_EQ(game.soundOff, 1);
  driver.Release(kPadStar);
  driver.Press(kPadMinus);
  driver.Frame();
  EXPECT_EQ(game.soundOff, 0);
  // Down mirrors up: 10 - 1.6 = 8.4 on the press. The 200 held frames could take off 20 more, so
  // the volume has to stop at 0.
  EXPECT_NEAR(game.GetMasterVolume(), 8.4f, 1e-5);
  driver.Frames(200);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 0.0f);
  driver.Release(kPadMinus);
  // A stray sound-off value still toggles off.
  game.soundOff = 2;
  driver.Press(kPadStar);
  driver.Frame();
  EXPECT_EQ(game.soundOff, 0);
}

TEST_F(MyGameTest, F11AndF12TogetherSwitchFullscreenOnce) {
  const GameTest::OwnWindow ownWindow;
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  ASSERT_FALSE(game.IsFullScreen());
  driver.Press(kF11);
  driver.Press(kF12);
  driver.Frame();
  // The state is recorded, not assumed: the held frames are compared with whatever the first one
  // left.
  const bool after = game.IsFullScreen();
  driver.Frames(3);  // held: nothing more
  EXPECT_EQ(game.IsFullScreen(), after);
  driver.Release(kF11);
  driver.Release(kF12);
  driver.Frame();
  driver.Press(kF12);
  driver.Frame();
  EXPECT_FALSE(game.IsFullScreen());
}

TEST_F(MyGameTest, APausedGameStepsPhysicsByNextToNothing) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  EXPECT_FLOAT_EQ(Physics2D::PhysicsEngine::GetMaximumSimulationStep(), 0.02f);
  game.paused = 1;
  driver.Frame();
  // The step shrinks to 1e-12 instead of 0, and the frame after the pause ends has to bring back
  // 0.02.
  EXPECT_FLOAT_EQ(Physics2D::PhysicsEngine::GetMaximumSimulationStep(), 1e-12f);
  game.paused = 0;
  driver.Frame();
  EXPECT_FLOAT_EQ(Physics2D::PhysicsEngine::GetMaximumSimulationStep(), 0.02f);
}

TEST_F(MyGameTest, EveryLevelIsReachedByIndexWithExactlyOneSetOfActors) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  const auto& table = Brenlow::GetLevelTable();
  // The second round enters every level again, when each has already been built once. Actors left
  // over from the level before would push the count past 52.
  for (std::uint32_t round = 0; round < 2; ++round) {
    for (std::uint32_t i = 0; i < Brenlow::kLevelCount; ++i) {
      SCOPED_TRACE(i);
      game.GoToLevel(i);
      driver.Frame();
      ASSERT_EQ(game.GetCurrentLevelIndex(), i);
      EXPECT_EQ(game.GetCurrentLevel()->GetName(), table[i].name);
      const auto assets = game.GetCollisionAssets();
      ASSERT_EQ(assets.size(), 52u);
      auto* factory = static_cast<Brenlow::MyLevelFactory*>(game.GetLevelFactory());
      // Same actors in the same order as the factory holds, not just the same number.
      for (std::size_t a = 0; a < assets.size(); ++a) EXPECT_EQ(assets[a], factory->collisionActors[a]);
      // Outside the stages every contact happens as proposed.
      float restitution = 0.3f, friction = 0.5f;
      EXPECT_TRUE(game.FilterCollision(nullptr, nullptr, &restitution, &friction));
      EXPECT_FLOAT_EQ(restitution, 0.3f);
      EXPECT_FLOAT_EQ(friction, 0.5f);
    }
  }
  // Names are matched by case: "Menu" does not lead to level 0, while "menu" does.
  game.GoToLevel("Menu");
  driver.Frame();
  EXPECT_EQ(game.GetCurrentLevelIndex(), 13u);
  game.GoToLevel("menu");
  driver.Frame();
  EXPECT_EQ(game.GetCurrentLevelIndex(), 0u);
}

TEST_F(MyGameTest, SaveOptionsWritesTheCurrentValues) {
  GameTest::GameDriver driver;
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.SetMasterVolume(3.5f);
  game.gameMode = 1;
  game.mouseCycle = 0;
  game.soundOff = 1;
  ASSERT_TRUE(game.SaveOptions());
  // The same layout the start reads, written during the call with no frame in between.
  EXPECT_EQ(driver.ReadFile("options.txt"), "blheader\n1\n0\n1\n3.5\n0\n");
}

TEST_F(MyGameTest, AMissingOptionsFileStartsWithTheDefaultsInFullscreen) {
  // Both helpers are declared before the driver, so they are destroyed after it.
  const GameTest::OwnWindow ownWindow;
  const GameTest::FullscreenDesktop desktop;
  GameTest::GameDriver driver(std::nullopt);
  Brenlow::MyGame& game = driver.Game();
  driver.Frame();
  EXPECT_EQ(game.gameMode, 0);
  EXPECT_EQ(game.mouseCycle, 1);
  EXPECT_EQ(game.soundOff, 0);
  EXPECT_FLOAT_EQ(game.GetMasterVolume(), 5.0f);
  EXPECT_TRUE(game.IsFullScreen());
}

// The intro's own start must already see the player's options.
class ProbeLevel : public Halvex::Level {
public:
  void OnStart() override {
    Brenlow::MyGame* game = Brenlow::GetMyGame();
    volumeAtStart = game->GetMasterVolume();
    modeAtStart = game->gameMode;
  }
  // Static because the factory creates the level inside the game and the test never holds it. A
  // value still at -1 means OnStart did not run.
  static inline float volumeAtStart = -1.0f;
  static inline int modeAtStart = -1;
};

class ProbeFactory : public Brenlow::MyLevelFactory {
public:
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    // The base still does its work for the index; its level is then released and dropped, and a
    // probe takes its place whatever the index.
    Core::SmartPtr<Halvex::Level> built = MyLevelFactory::CreateLevel(index);
    if (built) built->ReleaseResources();
    auto* level = new ProbeLevel();
    level->SetName("probe");
    return level;
  }
};

// 7.5 and mode 1 differ from the defaults of 5.0 and 0, so the probe can only have read them from
// the file.
TEST_F(MyGameTest, TheOptionsAreAppliedBeforeTheFirstLevelStarts) {
  GameTest::GameDriver driver("blheader\n1\n1\n0\n7.5\n0\n");
  driver.Game().Shutdown();
  // A game of its own on the probing factory, in the driver's folder.
  Core::SmartPtr<Brenlow::MyGame> game =
      new Brenlow::MyGame(new ProbeFactory(), Brenlow::GameSettings(), Brenlow::kStartingLevel);
  game->RunFrame();
  EXPECT_FLOAT_EQ(ProbeLevel::volumeAtStart, 7.5f);
  EXPECT_EQ(ProbeLevel::modeAtStart, 1);
  game->Shutdown();
}

TEST_F(MyGameTest, WheelTurnsReachTheSumThroughTheMessagePump) {
  GameTest::GameDriver driver;
  driver.FirstUpdate();
  Brenlow::MouseWheelHook hook;
  Brenlow::ResetMouseWheel();
  // Queues one wheel event; SDL copies it, so the local may go out of scope.
  auto turn = [](int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
  };
  driver.At(5, [&] { turn(1); });
  driver.At(6, [&] {
    turn(1);
    turn(-2);
  });
  driver.Frames(2);  // frames 3 and 4
  EXPECT_EQ(Brenlow::GetMouseWheelDelta(), 0);
  driver.Frame();  // frame 5: the pump ran before the scheduled turn
  driver.Frame();  // frame 6: it now sees the first turn, then two more come
  EXPECT_TRUE(Brenlow::IsMouseWheelUp());
  // Without this reset the first turn would stay in the sum: 120 + 120 - 240 = 0, neither up nor
  // down. With it, the next frame sees only 1 - 2 = -1 notch, which is -120.
  Brenlow::ResetMouseWheel();
  driver.Frame();
  EXPECT_TRUE(Brenlow::IsMouseWheelDown());
  EXPECT_EQ(Brenlow::GetMouseWheelDelta(), -120);
  // The sum outlives this test's driver, so it is left at zero.
  Brenlow::ResetMouseWheel();
}

}  // namespace

// The player and its balls on the fixture stage, driven by injected input:
// walking, jumping with grace, shooting, lying down and collecting, the
// combination point, death and restart, the pause menu and the teleporter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/brenlow_BallClass.h"
#include "game/brenlow_BallClass2.h"
#include "game/brenlow_BoxClass.h"
#include "game/brenlow_DesClass.h"
#include "game/brenlow_EraseClass.h"
#include "game/brenlow_ExplosionClass.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_IceClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_TeleportClass.h"
#include "halvex/Halvex_Text.h"
#include "input/Input_Mouse.h"
#include "tests/game/FixtureLevelSupport.h"

namespace {

using Brenlow::PlayerClass;
using GameTest::FixtureLevel;
namespace Key = Brenlow::Key;

class PlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
  static Math::Vector2D Velocity(PlayerClass* player) {
    Math::Vector2D v;
    player->GetVelocity(v);
    return v;
  }
};

// The player world with a few more objects parked far from the player.
void WorldWithHazards(FixtureLevel& level) {
  GameTest::PlayerWorld(level);
  GameTest::SpriteSetup still;
  still.body = false;
  level.AddSprite<Halvex::Sprite>("spike", {900, 500}, GameTest::Box(10, 10), still);
  level.AddSprite<Brenlow::TeleportClass>("teleport", {-900, 500}, GameTest::Box(20, 20), still);
}

TEST_F(PlayerTest, WalksAtTwentyTwoAndAWinsOverD) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  ASSERT_NE(player, nullptr);
  level.Press(Key::kD);
  level.Frame();
  EXPECT_FLOAT_EQ(Velocity(player).x, 22.0f);
  EXPECT_EQ(player->moving, 1);
  level.Press(Key::kA);
  level.Frame();
  EXPECT_FLOAT_EQ(Velocity(player).x, -22.0f);
  level.Release(Key::kA);
  level.Release(Key::kD);
  level.Frame();
  EXPECT_FLOAT_EQ(Velocity(player).x, 0.0f);
  EXPECT_EQ(player->moving, 0);
}

TEST_F(PlayerTest, JumpsFromTheGroundWithATenFrameCooldown) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 5 && !player->onGround; ++i) level.Frame();
  ASSERT_EQ(player->onGround, 1);
  level.Press(Key::kW);
  level.Frame();
  EXPECT_FLOAT_EQ(player->verticalVelocity, 50.0f);
  EXPECT_EQ(player->jumpCooldown, 9);
  level.Release(Key::kW);

}

TEST_F(PlayerTest, AJumpStillWorksFiveFramesAfterLeavingTheGround) {
  // The jump key works for 5 more frames after the last grounded one, not
  // on the 6th.
  for (int late : {5, 6}) {
    SCOPED_TRACE(late);
    FixtureLevel level(&WorldWithHazards);
    auto* player = level.Find<PlayerClass>("player");
    for (int i = 0; i < 5 && !player->onGround; ++i) level.Frame();
    ASSERT_EQ(player->onGround, 1);
    player->SetPosition(0, 3000);
    player->SetOldPosition(0, 3000);
    // Results come from the last collision pass: wait for the first
    // update that finds no ground.
    for (int i = 0; i < 3 && player->onGround; ++i) level.Frame();
    ASSERT_EQ(player->groundGrace, 5);
    level.Frames(late - 2);
    EXPECT_EQ(player->groundGrace, 6 - (late - 1));
    level.Press(Key::kSpace);
    level.Frame();
    EXPECT_EQ(player->verticalVelocity == 50.0f, late == 5);
  }
}

TEST_F(PlayerTest, ShotBallLiesDownAndIsCollectedByThePlayer) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  ASSERT_NE(player, nullptr);
  level.PointerAt(1000, 330);  // right of the player, a little below
  level.Click(Input::kMouseLeft);
  EXPECT_EQ(level.Count("redball"), 2u);
  EXPECT_EQ(player->GetStock(Brenlow::kRed), 14);
  // The text is written before the shot, so it shows the new stock a frame later.
  level.Frame();
  EXPECT_EQ(level.Find<Halvex::Text>("selball")->GetText(), "Ball: Red 14");
  // A click within the 20 frames of cooldown is lost.
  level.Frames(4);
  level.Click(Input::kMouseLeft);
  EXPECT_EQ(player->GetStock(Brenlow::kRed), 14);

  int frames = 0;
  while (level.Count("redball2") < 2 && frames < 120) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(level.Count("redball2"), 2u) << "the ball never came to rest";
  EXPECT_EQ(level.Count("redball"), 1u);
  std::vector<Halvex::GameObject*> lying;
  Halvex::GameObject::GetGameObjectsByName("redball2", lying);
  const Math::Vector2D at = lying[1]->GetPosition();

  // The player set down on it, its foot over the ball's left half: one ball
  // back and a pick-up effect left.
  player->SetPosition(at.x - 25.0f, 30.0f);
  player->SetOldPosition(at.x - 25.0f, 30.0f);
  bool picked = false;
  for (int i = 0; i < 10 && level.Count("redball2") == 2; ++i) {
    level.Frame();
    picked = picked || level.Count("pickball") == 2;
  }
  EXPECT_EQ(level.Count("redball2"), 1u);
  EXPECT_EQ(player->GetStock(Brenlow::kRed), 15);
  level.Frames(2);
  EXPECT_TRUE(picked || level.Count("pickball") == 2);
  EXPECT_EQ(level.Count("pickball"), 1u) << "the effect lives one frame";
}

TEST_F(PlayerTest, TwoShotHitsSpawnACombinationPointThatActsInItsSecondUpdate) {
  FixtureLevel level(&WorldWithHazards);
  auto* prototype = level.Find<Brenlow::BallClass2>("redball2");
  ASSERT_NE(prototype, nullptr);
  Core::SmartPtr<Brenlow::BallClass2> ball = Brenlow::CloneOf(prototype);
  ball->SetPosition(300, 300);
  level.Layer(GameTest::kPlayLayer)->AddGameObject(ball.Get());
  level.Frame();
  ball->shotHits = 2;
  level.Frame();  // the lying ball spawns the combination point
  EXPECT_EQ(ball->shotHits, 0);
  std::vector<Halvex::GameObject*> points;
  Halvex::GameObject::GetGameObjectsByName("destroyball", points);
  ASSERT_EQ(points.size(), 2u);
  auto* point = static_cast<Brenlow::DesClass*>(points[1]);
  EXPECT_EQ(point->ballColor, Brenlow::kRed);
  EXPECT_EQ(point->GetPosition(), Math::Vector2D(300, 300));
  level.Frame();  // joins, first update
  EXPECT_EQ(level.Count("destroyball"), 2u);
  level.Frame();  // acts: one red ball in all makes nothing
  level.Frame();
  EXPECT_EQ(level.Count("destroyball"), 1u);
  EXPECT_EQ(level.Count("explosion"), 1u);
}

TEST_F(PlayerTest, DeathShowsTheCountdownAndRestartsTheStage) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  auto* spike = level.Find<Halvex::Sprite>("spike");
  ASSERT_NE(spike, nullptr);
  // Contacts are found along motion: the player walks into the spike.
  spike->SetOldPosition(50, 30);
  spike->SetPosition(50, 30);
  level.Press(Key::kD);
  int frames = 0;
  while (!player->dead && frames < 30) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(player->dead, 1);
  level.Release(Key::kD);
  auto* text = level.Find<Halvex::Text>("deathtext");
  EXPECT_EQ(text->GetText(), "      You died!!\nRestarting in 5 seconds\n   Press F1 to skip");
  // Placed during the update; the body may still settle a little after.
  EXPECT_NEAR(text->GetPositionY(), player->GetPositionY() + 100.0f, 5.0f);
  // 291 dead frames so far at most: the restart comes with the 292nd.
  for (int i = 0; i < 400 && player->deathFrames < 291; ++i) level.Frame();
  EXPECT_EQ(level.Builds(), 1);
  EXPECT_EQ(text->GetText(), "      You died!!\nRestarting in 1 seconds\n   Press F1 to skip");
  level.Frame();  // dead frame 292 asks
  level.Frame();  // and the next frame rebuilds
  EXPECT_EQ(level.Builds(), 2);
  level.Frame();
  auto* reborn = level.Find<PlayerClass>("player");
  ASSERT_NE(reborn, nullptr);
  EXPECT_EQ(reborn->dead, 0);
  EXPECT_EQ(reborn->GetStock(Brenlow::kYellow), 15);

  // F1 skips the wait.
  auto* spike2 = level.Find<Halvex::Sprite>("spike");
  spike2->SetOldPosition(-50, 30);
  spike2->SetPosition(-50, 30);
  level.Press(Key::kA);
  for (int i = 0; i < 30 && !reborn->dead; ++i) level.Frame();
  ASSERT_EQ(reborn->dead, 1);
  level.Release(Key::kA);
  level.Tap(Key::kF1);
  level.Frame();
  EXPECT_EQ(level.Builds(), 3);
}

TEST_F(PlayerTest, EscapePausesAndTheMenuBandsAct) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  auto* menu = level.Find<Halvex::Sprite>("pausemenu");
  auto* selball = level.Find<Halvex::Text>("selball");
  level.Tap(Key::kEscape);
  EXPECT_EQ(level.Game().paused, 1);
  EXPECT_EQ(menu->GetPosition(), Math::Vector2D(-1000, -1000));  // next frame
  level.Frame();
  EXPECT_EQ(menu->GetPosition(), Math::Vector2D(player->GetPositionX(), 0));
  EXPECT_FALSE(selball->GetVisible());
  const Math::Vector2D still = player->GetPosition();
  level.PointerAt(512, 384);  // my 0: Restart highlighted
  level.Frames(3);
  EXPECT_EQ(level.Find<Halvex::Text>("pausetext")->GetText(), Brenlow::PauseText(2));
  EXPECT_EQ(player->GetPosition(), still);
  // Return to Game band.
  level.PointerAt(512, 384 - 150);
  level.Click(Input::kMouseLeft);
  EXPECT_EQ(level.Game().paused, 0);
  level.Frame();
  EXPECT_EQ(menu->GetPosition(), Math::Vector2D(-1000, -1000));
  EXPECT_TRUE(selball->GetVisible());
  // Main Menu band: the menu level next frame.
  level.Tap(Key::kEscape);
  level.Frame();
  level.PointerAt(512, 384 - 100);
  level.Click(Input::kMouseLeft);
  level.Frame();
  EXPECT_EQ(level.LevelIndex(), 0u);
}

TEST_F(PlayerTest, TheTeleporterAsksForTheNextLevelNinetyFramesAfterTheTouch) {
  FixtureLevel level(&WorldWithHazards);
  auto* teleport = level.Find<Brenlow::TeleportClass>("teleport");
  ASSERT_NE(teleport, nullptr);
  teleport->SetOldPosition(-60, 30);
  teleport->SetPosition(-60, 30);
  level.Press(Key::kA);
  int frames = 0;
  while (teleport->exitCountdown == 0 && frames < 30) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(teleport->exitCountdown, 2) << "the touch frame counts 2";
  level.Release(Key::kA);
  EXPECT_EQ(level.Find<Halvex::Text>("wintext")->GetPosition(), Math::Vector2D(-60 - 50, 30 + 50));
  int after = 0;
  while (level.LevelIndex() == GameTest::kFixtureLevel && after < 200) {
    level.Frame();
    ++after;
  }
  EXPECT_EQ(after, 90);
  EXPECT_EQ(level.LevelIndex(), 2u);
}

// Lying balls placed by the test, at rest where it says.
std::vector<Core::SmartPtr<Brenlow::BallClass2>> LayBalls(FixtureLevel& level, const char* prototypeName,
                                                          std::initializer_list<Math::Vector2D> places) {
  std::vector<Core::SmartPtr<Brenlow::BallClass2>> balls;
  for (const Math::Vector2D& at : places) {
    Core::SmartPtr<Brenlow::BallClass2> ball = Brenlow::CloneOf(level.Find<Brenlow::BallClass2>(prototypeName));
    ball->SetPosition(at);
    ball->SetOldPosition(at);
    level.Layer(GameTest::kPlayLayer)->AddGameObject(ball.Get());
    balls.push_back(ball);
  }
  return balls;
}

TEST_F(PlayerTest, ARedPointWithTwoRedBallsExplodesAndTakesTheBalls) {
  FixtureLevel level(&WorldWithHazards);
  auto balls = LayBalls(level, "redball2", {{300, 300}, {312, 300}, {324, 300}});
  level.Frame();
  balls[1]->shotHits = 2;
  level.Frame();  // spawned
  level.Frame();  // first update
  EXPECT_EQ(level.Count("explosion"), 1u);
  level.Frame();  // second update: acts
  EXPECT_EQ(level.Count("destroyball"), 1u);
  level.Frame();
  EXPECT_EQ(level.Count("explosion"), 2u);
  // The two balls whose outlines cross the point's are counted and gone;
  // the one it sprang from lies wholly inside it and stays.
  EXPECT_EQ(level.Count("redball2"), 2u);
  EXPECT_TRUE(balls[0]->IsDestroyRequested());
  EXPECT_TRUE(balls[2]->IsDestroyRequested());
  std::vector<Halvex::GameObject*> explosions;
  Halvex::GameObject::GetGameObjectsByName("explosion", explosions);
  ASSERT_EQ(explosions.size(), 2u);
  EXPECT_EQ(explosions[1]->GetPosition(), Math::Vector2D(312 + 5, 300));
  // Destroyed in its 59th update: it has had one update so far.
  int updates = 1;
  while (level.Count("explosion") == 2 && updates < 100) {
    level.Frame();
    ++updates;
  }
  EXPECT_EQ(updates, 59);
}

TEST_F(PlayerTest, AnIceBlockFallsLandsAndMeltsAfterAnExplosion) {
  FixtureLevel level(&WorldWithHazards);
  Core::SmartPtr<Brenlow::IceClass> ice = Brenlow::CloneOf(level.Find<Brenlow::IceClass>("ice"));
  ice->SetPosition(400, 200);
  ice->SetOldPosition(400, 200);
  level.Layer(GameTest::kPlayLayer)->AddGameObject(ice.Get());
  level.Frame();
  for (int speed : {-1, -2, -3}) {
    EXPECT_EQ(ice->fallSpeed, speed);
    level.Frame();
  }
  int frames = 0;
  while (!ice->landed && frames < 200) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(ice->landed, 1);
  EXPECT_EQ(ice->fallSpeed, 0);
  // An explosion beside it: melting starts, and the block goes in the 44th
  // update counted from the touching one.
  Core::SmartPtr<Brenlow::ExplosionClass> boom =
      Brenlow::CloneOf(level.Find<Brenlow::ExplosionClass>("explosion"));
  // Contacts are found where outlines cross: it sweeps in from the side.
  boom->SetOldPosition(ice->GetPositionX() + 150, ice->GetPositionY());
  boom->SetPosition(ice->GetPositionX() + 50, ice->GetPositionY());
  level.Layer(GameTest::kPlayLayer)->AddGameObject(boom.Get());
  frames = 0;
  while (ice->meltFrames == 0 && frames < 10) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(ice->meltFrames, 44);
  EXPECT_EQ(ice->GetCurrentAnimationIndex(), 1u);
  int updates = 1;
  while (!ice->IsDestroyRequested() && updates < 100) {
    level.Frame();
    ++updates;
  }
  EXPECT_EQ(updates, 44);
}

TEST_F(PlayerTest, RThrowsTheEraserAndTheReclaimTextCountsDown) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  level.PointerAt(900, 500);
  level.Tap(Key::kR);
  EXPECT_EQ(level.Count("erase"), 2u);
  EXPECT_EQ(player->reclaimCooldown, 120);
  EXPECT_EQ(level.Find<Halvex::Text>("reclaimtext")->GetText(), "Reclaim available in: 2.0s");
  // R again within the cooldown throws nothing.
  level.Tap(Key::kR);
  EXPECT_EQ(level.Count("erase"), 2u);
  for (int i = 0; i < 200 && player->reclaimCooldown > 0; ++i) level.Frame();
  EXPECT_EQ(level.Find<Halvex::Text>("reclaimtext")->GetText(), "Press R to Reclaim Balls");
}

TEST_F(PlayerTest, AnEraserCollectsTheLyingBallItMeetsAndEndsThere) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  player->SetStock(Brenlow::kBlue, 3);
  LayBalls(level, "blueball2", {{300, 200}});
  Core::SmartPtr<Brenlow::EraseClass> eraser = Brenlow::CloneOf(level.Find<Brenlow::EraseClass>("erase"));
  eraser->SetPosition(150, 200);
  eraser->SetOldPosition(150, 200);
  level.Layer(GameTest::kPlayLayer)->AddGameObject(eraser.Get());
  eraser->SetVelocity(Math::Vector2D(70, 0));
  int frames = 0;
  while (level.Count("blueball2") == 2 && frames < 100) {
    level.Frame();
    ++frames;
  }
  EXPECT_EQ(level.Count("blueball2"), 1u);
  EXPECT_EQ(player->GetStock(Brenlow::kBlue), 4);
  EXPECT_TRUE(eraser->IsDestroyRequested());
}

TEST_F(PlayerTest, KeysRightButtonAndWheelSelectTheColour) {
  FixtureLevel level(&WorldWithHazards);  // mouse cycle on
  auto* player = level.Find<PlayerClass>("player");
  EXPECT_EQ(player->selectedColor, Brenlow::kRed);
  level.Tap(Key::kDigit3);
  EXPECT_EQ(player->selectedColor, Brenlow::kYellow);
  level.Press(Key::kDigit1);
  level.Press(Key::kDigit2);
  level.Frame();
  EXPECT_EQ(player->selectedColor, Brenlow::kRed);
  level.Release(Key::kDigit1);
  level.Release(Key::kDigit2);
  level.Click(Input::kMouseRight);
  EXPECT_EQ(player->selectedColor, Brenlow::kBlue);
  EXPECT_EQ(level.Count("erase"), 1u) << "with the cycle on, the right button does not reclaim";
  level.Wheel(-120);
  level.Frame();
  EXPECT_EQ(player->selectedColor, Brenlow::kYellow);
  level.Wheel(120);
  level.Frame();
  EXPECT_EQ(player->selectedColor, Brenlow::kBlue);
  level.Frame();
  EXPECT_EQ(level.Find<Halvex::Text>("selball")->GetText(), "Ball: Blue 15");
  EXPECT_FLOAT_EQ(level.Find<Halvex::Text>("selball")->GetModulationG(), 0.9f);
}

TEST_F(PlayerTest, WithTheCycleOffTheRightButtonReclaims) {
  FixtureLevel level(&WorldWithHazards, "blheader\n0\n0\n0\n5\n0\n");
  auto* player = level.Find<PlayerClass>("player");
  EXPECT_EQ(player->mouseCycle, 0);
  level.Click(Input::kMouseRight);
  EXPECT_EQ(player->selectedColor, Brenlow::kRed);
  EXPECT_EQ(level.Count("erase"), 2u);
  EXPECT_EQ(player->reclaimCooldown, 120);
}

TEST_F(PlayerTest, DeveloperKeysAndTheCasualRefill) {
  FixtureLevel level(&WorldWithHazards);
  auto* player = level.Find<PlayerClass>("player");
  level.Tap(Key::kOem1);
  EXPECT_EQ(player->GetStock(Brenlow::kRed), 15) << "developer keys are off";
  level.Press(Key::kCtrl);
  level.Press(Key::kJ);
  level.Tap(Key::kU);
  level.Release(Key::kCtrl);
  level.Release(Key::kJ);
  EXPECT_EQ(player->developerMode, 1);
  EXPECT_TRUE(level.Find<Brenlow::Framerate>("fps")->GetVisible());
  level.Tap(Key::kOem1);
  for (int color = 1; color <= 4; ++color) EXPECT_EQ(player->GetStock(color), 100);
  // Mode 0: one stock at 19 and the others at 20 or more: it gains a ball
  // after 181 frames, then the timer stops.
  for (int i = 0; i < 200 && player->regenTimer != 0; ++i) level.Frame();
  ASSERT_EQ(player->regenTimer, 0);
  player->SetStock(Brenlow::kGreen, 19);
  player->SetStock(Brenlow::kYellow, 20);
  level.Frames(180);
  EXPECT_EQ(player->GetStock(Brenlow::kGreen), 19);
  level.Frame();
  EXPECT_EQ(player->GetStock(Brenlow::kGreen), 20);
  EXPECT_EQ(player->regenTimer, 0);
  EXPECT_EQ(player->GetStock(Brenlow::kYellow), 20);
  level.Tap(Key::kL);
  level.Frame();
  EXPECT_EQ(level.LevelIndex(), 2u);
}

TEST_F(PlayerTest, BoxesGiveBallsInTheChallengeModeAndGoAtOnceInTheCasualOne) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const std::string options = "blheader\n" + std::to_string(mode) + "\n1\n0\n5\n0\n";
    FixtureLevel level(
        [](FixtureLevel& fixture) {
          WorldWithHazards(fixture);
          GameTest::SpriteSetup box;
          box.animations = {"RED", "BLUE", "GREEN", "YELLOW"};
          box.currentAnimation = 3;
          box.body = false;
          fixture.AddSprite<Brenlow::BoxClass>("box", {60, 30}, GameTest::Box(10, 10), box);
        },
        options);
    auto* player = level.Find<PlayerClass>("player");
    EXPECT_EQ(player->GetStock(Brenlow::kYellow), mode == 0 ? 15 : 0);
    EXPECT_EQ(level.Count("box"), mode == 0 ? 0u : 1u);
    level.Press(Key::kD);
    for (int i = 0; i < 30 && level.Count("box") != 0; ++i) level.Frame();
    EXPECT_EQ(level.Count("box"), 0u);
    EXPECT_EQ(player->GetStock(Brenlow::kYellow), mode == 0 ? 15 : mode == 1 ? 20 : 10);
  }
}

}  // namespace

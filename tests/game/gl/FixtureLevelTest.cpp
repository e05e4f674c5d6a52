// The fixture stage itself: built at the start and again on every restart,
// its objects found by name, its floor reported to a sprite that falls on it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/brenlow_BallClass.h"
#include "game/brenlow_PlayerClass.h"
#include "tests/game/FixtureLevelSupport.h"

namespace {

class FixtureLevelTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no level is built without a display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(FixtureLevelTest, TheStageIsFilledAtEveryBuild) {
  GameTest::FixtureLevel level(&GameTest::PlayerWorld);
  EXPECT_EQ(level.LevelIndex(), GameTest::kFixtureLevel);
  EXPECT_EQ(level.Builds(), 1);
  EXPECT_NE(level.Find<Brenlow::PlayerClass>("player"), nullptr);
  EXPECT_NE(level.Find<Brenlow::BallClass>("yellowball"), nullptr);
  EXPECT_NE(level.Find<Halvex::Text>("selball"), nullptr);
  EXPECT_NE(level.Find<Halvex::Sound>("shootSound"), nullptr);
  EXPECT_EQ(level.Count("redball"), 1u);
  // The second build is looked for only after a frame has run, and a count of one player then
  // shows that it replaced the first build's objects instead of adding to them.
  level.Game().RestartLevel();
  level.Frame();
  EXPECT_EQ(level.Builds(), 2);
  EXPECT_EQ(level.Count("player"), 1u);
}

TEST_F(FixtureLevelTest, AFallingSpriteMeetsTheFloorsUserId) {
  // Declared before the level because the stage callback captures it by reference and writes it
  // during the build.
  Halvex::Sprite* box = nullptr;
  GameTest::FixtureLevel level([&box](GameTest::FixtureLevel& fixture) {
    fixture.AddStaticSegment({-500, 0}, {500, 0}, 1);
    box = fixture.AddSprite<Halvex::Sprite>("box", {0, 40}, GameTest::Box(10, 10));
  });
  ASSERT_NE(box, nullptr);
  bool landed = false;
  for (int i = 0; i < 200 && !landed; ++i) {
    // The velocity is set again before every frame, so the box keeps heading down until the first
    // hit; the limit of 200 frames turns a miss into a failed check, not an endless loop.
    box->SetVelocity(Math::Vector2D(0, -60));
    level.Frame();
    landed = box->GetCollisionResults().IsCollidedWithLineSegment(1);
  }
  EXPECT_TRUE(landed);
  EXPECT_FALSE(box->GetCollisionResults().IsCollidedWithLineSegment(2));
}

}  // namespace

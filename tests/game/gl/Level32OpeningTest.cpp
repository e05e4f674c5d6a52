// The opening of stage 3-2 played by input alone, from the stage's start as
// a switch to it builds it, ahead of the boss: the three floor traps passed
// while they are down, the fire put out by rain, the first turret killed by
// an explosion of shots bounced off the platform's underside, an ice block
// to climb onto the platform, the wire by the upper left ledge opened by
// lightning and made live by rain, door2 opened so that the block above it
// drops onto the platform, and the climb over that block onto the long
// ledge. The session is a data file in the scripted-play text form; its
// replay must end where the session did.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/GameStateSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/RecordedRunSupport.h"
#include "tests/game/SolutionSupport.h"

namespace Level32OpeningTest {

using GameTest::GameDriver;

constexpr std::uint32_t kLevel32 = 10;
constexpr int kFrames = 1640;
// The boss's box reaches this far right of its position.
constexpr float kBossReach = 147.0f * 1.3f;
// How far a turret sees the player.
constexpr float kTurretRange = 450.0f;

// What the checks read of one frame.
struct Moment {
  bool dead = false;
  float x = 0.0f, y = 0.0f;
  std::int32_t onGround = 0;
  std::uint32_t level = 0;
  float bossX = 0.0f;
  bool fire = false, rain = false, explosion = false, lightning = false;
  bool turret = false;         // the turret on the step before the wall
  bool iceOnLastStep = false;  // an ice block on the step against the wall
  std::uint32_t wire = 0;      // the wire's animation
  std::int32_t door2 = -1;
  float blockY = 0.0f;         // the block above door2
};

class Level32Opening : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(kLevel32);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), kLevel32);
    fire_ = GameTest::IdNear(*driver_, "fire", 664.0f, -192.0f);
    turret_ = GameTest::IdNear(*driver_, "turrettop", 992.0f, -183.0f);
    wire_ = GameTest::IdNear(*driver_, "sparkwire", 412.0f, 256.0f);
    block_ = GameTest::IdNear(*driver_, "fall2", 911.0f, 568.0f);
    for (std::uint32_t id : {fire_, turret_, wire_, block_}) ASSERT_NE(id, 0u);
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  std::vector<Halvex::GameObject*> Named(const char* name) { return GameTest::ObjectsNamed(*driver_, name); }
  bool InPlay(const char* name) {
    for (Halvex::GameObject* o : Named(name)) {
      if (o->GetPositionY() > -420.0f) return true;
    }
    return false;
  }

  Moment Take() {
    Moment m;
    m.level = driver_->Game().GetCurrentLevelIndex();
    const std::vector<Halvex::GameObject*> players = Named("player");
    if (auto* p = players.empty() ? nullptr : dynamic_cast<Brenlow::PlayerClass*>(players[0])) {
      m.dead = p->dead != 0;
      m.x = p->GetPositionX();
      m.y = p->GetPositionY();
      m.onGround = p->onGround;
    }
    for (Halvex::GameObject* o : Named("boss")) m.bossX = o->GetPositionX();
    m.fire = GameTest::ObjectWithId(*driver_, "fire", fire_) != nullptr;
    m.turret = GameTest::ObjectWithId(*driver_, "turrettop", turret_) != nullptr;
    m.rain = InPlay("rain");
    m.explosion = InPlay("explosion");
    m.lightning = InPlay("lightning");
    for (Halvex::GameObject* o : Named("ice")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.iceOnLastStep = m.iceOnLastStep || (x > 1106.0f && x < 1281.0f && y > -200.0f && y < -150.0f);
    }
    if (auto* wire = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "sparkwire", wire_))) {
      m.wire = wire->GetCurrentAnimationIndex();
    }
    const std::vector<Halvex::GameObject*> doors = Named("door2");
    if (auto* door = doors.empty() ? nullptr : dynamic_cast<Brenlow::DoorClass*>(doors[0])) m.door2 = door->open;
    if (Halvex::GameObject* block = GameTest::ObjectWithId(*driver_, "fall2", block_)) m.blockY = block->GetPositionY();
    return m;
  }

  GameDriver& Driver() { return *driver_; }

private:
  std::unique_ptr<GameDriver> driver_;
  std::uint32_t fire_ = 0, turret_ = 0, wire_ = 0, block_ = 0;
};

TEST_F(Level32Opening, InputAlonePassesTheTrapsFireAndTurretAndDropsTheBlockThroughDoor2) {
  std::vector<Moment> run;
  GameTest::EndStates states;
  const std::string session = std::string(BRENLOW_SOLUTIONS) + "/level32_opening.txt";
  ASSERT_NO_FATAL_FAILURE(GameTest::PlayRecorded(Driver(), session, "solution_level32_opening", kFrames,
                                                 [&] { run.push_back(Take()); }, states));

  // The player lives through it all, on this stage, and the boss never
  // comes near.
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.dead; }), -1);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.level != kLevel32; }), -1);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.bossX + kBossReach > m.x - 100.0f; }), -1);

  // Past the three floor traps (x -144 to 350) on foot.
  EXPECT_NE(GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 375.0f && m.onGround && m.y < -250.0f; }), -1);

  // The fire goes once rain has fallen, and before the player reaches it.
  const int rain = GameTest::FirstFrame(run, [](const Moment& m) { return m.rain; });
  const int fireGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.fire; });
  ASSERT_NE(rain, -1) << "no rain";
  ASSERT_NE(fireGone, -1) << "the fire still burns";
  EXPECT_LT(rain, fireGone);
  const int atFire = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 490.0f; });
  ASSERT_NE(atFire, -1);
  EXPECT_LT(fireGone, atFire);

  // The turret goes once an explosion has come, before the player walks
  // into its range.
  const int explosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosion; });
  const int turretGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.turret; });
  ASSERT_NE(explosion, -1) << "no explosion";
  ASSERT_NE(turretGone, -1) << "the turret still stands";
  EXPECT_LT(explosion, turretGone);
  const int inRange = GameTest::FirstFrame(run, [](const Moment& m) {
    const float dx = m.x - 992.0f, dy = m.y + 183.0f;
    return dx * dx + dy * dy < kTurretRange * kTurretRange;
  });
  ASSERT_NE(inRange, -1);
  EXPECT_LT(turretGone, inRange);

  // An ice block on the last step, climbed on the way up to the platform.
  const int ice = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceOnLastStep; });
  ASSERT_NE(ice, -1) << "no ice block on the last step";
  EXPECT_LT(ice, GameTest::FirstFrame(run, [](const Moment& m) { return m.y > 0.0f; }));

  // The wire: opened by lightning, then live by rain; door2 opens and the
  // block above it comes down onto the platform.
  const int open = GameTest::FirstFrame(run, [](const Moment& m) { return m.wire == 1; });
  const int live = GameTest::FirstFrame(run, [](const Moment& m) { return m.wire == 2; });
  const int lightning = GameTest::FirstFrame(run, [](const Moment& m) { return m.lightning; });
  ASSERT_NE(open, -1) << "the wire's circuit never opened";
  ASSERT_NE(live, -1) << "the wire never went live";
  ASSERT_NE(lightning, -1);
  EXPECT_LE(lightning, open);
  EXPECT_LT(open, live);
  const int doorOpen = GameTest::FirstFrame(run, [](const Moment& m) { return m.door2 == 1; });
  ASSERT_NE(doorOpen, -1) << "door2 never opened";
  EXPECT_LE(live, doorOpen);
  EXPECT_GT(run[static_cast<std::size_t>(live)].blockY, 300.0f) << "the block fell before the door opened";
  EXPECT_LT(run.back().blockY, 30.0f);
  EXPECT_GT(run.back().blockY, -25.0f);

  // The run ends on the long ledge (top 156), short of its trap.
  EXPECT_GT(run.back().x, 1001.0f);
  EXPECT_LT(run.back().x, 1080.0f);
  EXPECT_FLOAT_EQ(run.back().y, 201.0f);
  EXPECT_EQ(run.back().onGround, 1);

  // The replay, played back from the recording's start, ends where the
  // session did.
  ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayEndsAlike(Driver(), "solution_level32_opening", kFrames, states));
}

}  // namespace Level32OpeningTest

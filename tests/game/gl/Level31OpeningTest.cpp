// Stage 3-1 played by input alone, from the stage's start as a switch to it
// builds it, ahead of the boss: the ice block hanging across the upper
// corridor melted by an explosion of three red shots, both spike pits of
// the corridor crossed on ice blocks of three blue shots each, the drop
// past the corridor's end onto the ledge below the shelf; then the ice
// block under the crate fall1 melted by shots bounced in under the crate,
// the pit beyond it jumped, switch1 held while door3 lets its crates down
// onto the spike floor, those crates hopped along up onto the long block,
// door2 opened from there by rain on its wire, and the pit beyond climbed
// out of by an ice block, through door2, and the fire past it put out by
// rain, and the ice block hanging in the low corridor melted by an
// explosion. The session is a data file in the scripted-play text form; its
// replay must end where the session did. The stage's whole solution, on to
// the teleporter, plays in StageSolutionTest with the stage's obstacles
// named; this run checks the way up to the low corridor more closely.

#include <gtest/gtest.h>

#include <algorithm>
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

namespace Level31OpeningTest {

using GameTest::GameDriver;

constexpr std::uint32_t kLevel31 = 9;
constexpr int kCratesFrames = 2700;
// A frame on which the player waits in front of the ice block hanging in
// the low corridor, the fire behind.
constexpr std::size_t kLowIceFrame = 2478;
// A frame on which the player waits past door2, in front of the fire.
constexpr std::size_t kPastDoor2Frame = 2168;
// A frame on which the player waits on the long block above the spike
// floor, door2 opened from there.
constexpr std::size_t kLongBlockFrame = 1845;
// A frame on which the player stands on the ledge below the shelf, past the
// upper corridor, while the shots under the crate are on their way.
constexpr std::size_t kLedgeFrame = 960;
// The boss's box reaches this far right of its position.
constexpr float kBossReach = 147.0f * 1.3f;

// What the checks read of one frame.
struct Moment : GameTest::PlayerMoment {
  float bossX = 0.0f;
  bool hangingIce = false;     // the ice block built across the upper corridor
  std::uint32_t hangingAnimation = 0;
  bool explosion = false;
  int iceInCorridor = 0;       // ice blocks standing in the corridor's spike pits
  bool shelfIce = false;       // the ice block under the crate below the shelf
  std::uint32_t shelfIceAnimation = 0;
  bool explosionUnderShelf = false;
  float shelfCrateY = 0.0f;    // the crate that ice holds up
  bool door3Open = false;
  float door3CratesHighestY = 0.0f;  // the three crates door3 holds up
  bool rainByWire = false;     // rain on the block that carries door2's wire
  std::uint32_t wireAnimation = 0;
  bool door2Open = false;
  bool iceInPit = false;       // an ice block on the floor of the pit past the long block
  bool fire = false;           // the fire past door2
  bool rainByFire = false;
  bool lowIce = false;         // the ice block hanging in the low corridor
  std::uint32_t lowIceAnimation = 0;
  bool explosionByLowIce = false;
};

class Level31Opening : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(kLevel31);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), kLevel31);
    hangingIce_ = GameTest::IdNear(*driver_, "ice", 61.0f, 167.0f);
    ASSERT_NE(hangingIce_, 0u);
    shelfIce_ = GameTest::IdNear(*driver_, "ice", 1601.0f, -244.0f);
    shelfCrate_ = GameTest::IdNear(*driver_, "fall1", 1595.0f, -82.0f);
    door3Crates_ = {GameTest::IdNear(*driver_, "fall1", 2173.0f, 656.0f),
                    GameTest::IdNear(*driver_, "fall1", 2368.0f, 664.0f),
                    GameTest::IdNear(*driver_, "fall", 2584.0f, 679.0f)};
    wire_ = GameTest::IdNear(*driver_, "sparkwire", 3353.0f, 235.0f);
    ASSERT_NE(wire_, 0u);
    fire_ = GameTest::IdNear(*driver_, "fire", 3829.0f, -26.0f);
    ASSERT_NE(fire_, 0u);
    lowIce_ = GameTest::IdNear(*driver_, "ice", 4040.0f, -74.0f);
    ASSERT_NE(lowIce_, 0u);
    ASSERT_NE(shelfIce_, 0u);
    ASSERT_NE(shelfCrate_, 0u);
    for (std::uint32_t id : door3Crates_) ASSERT_NE(id, 0u);
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  std::vector<Halvex::GameObject*> Named(const char* name) { return GameTest::ObjectsNamed(*driver_, name); }

  Moment Take() {
    Moment m;
    static_cast<GameTest::PlayerMoment&>(m) = GameTest::ReadPlayer(*driver_);
    for (Halvex::GameObject* o : Named("boss")) m.bossX = o->GetPositionX();
    if (auto* ice = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "ice", hangingIce_))) {
      m.hangingIce = true;
      m.hangingAnimation = ice->GetCurrentAnimationIndex();
    }
    for (Halvex::GameObject* o : Named("explosion")) m.explosion = m.explosion || o->GetPositionY() > -420.0f;
    for (Halvex::GameObject* o : Named("ice")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      const bool firstPit = x > 176.0f && x < 606.0f;
      const bool secondPit = x > 1039.0f && x < 1374.0f;
      if ((firstPit || secondPit) && y > 0.0f && y < 60.0f) ++m.iceInCorridor;
    }
    if (auto* ice = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "ice", shelfIce_))) {
      m.shelfIce = true;
      m.shelfIceAnimation = ice->GetCurrentAnimationIndex();
    }
    for (Halvex::GameObject* o : Named("explosion")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.explosionUnderShelf = m.explosionUnderShelf || (x > 1600.0f && x < 1700.0f && y < -180.0f && y > -300.0f);
    }
    if (Halvex::GameObject* crate = GameTest::ObjectWithId(*driver_, "fall1", shelfCrate_)) {
      m.shelfCrateY = crate->GetPositionY();
    }
    for (Halvex::GameObject* o : Named("door3")) {
      if (auto* door = dynamic_cast<Brenlow::DoorClass*>(o)) m.door3Open = m.door3Open || door->open != 0;
    }
    m.door3CratesHighestY = -1.0e9f;
    const char* crateNames[] = {"fall1", "fall1", "fall"};
    for (std::size_t k = 0; k < door3Crates_.size(); ++k) {
      if (Halvex::GameObject* crate = GameTest::ObjectWithId(*driver_, crateNames[k], door3Crates_[k])) {
        m.door3CratesHighestY = std::max(m.door3CratesHighestY, crate->GetPositionY());
      }
    }
    for (Halvex::GameObject* o : Named("rain")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.rainByWire = m.rainByWire || (x > 3216.0f && x < 3488.0f && y > 161.0f && y < 300.0f);
    }
    if (auto* wire = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "sparkwire", wire_))) {
      m.wireAnimation = wire->GetCurrentAnimationIndex();
    }
    for (Halvex::GameObject* o : Named("ice")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.iceInPit = m.iceInPit || (x > 3211.0f && x < 3523.0f && y < -250.0f && y > -320.0f);
    }
    m.fire = GameTest::ObjectWithId(*driver_, "fire", fire_) != nullptr;
    for (Halvex::GameObject* o : Named("rain")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.rainByFire = m.rainByFire || (x > 3700.0f && x < 4000.0f && y > -150.0f && y < 0.0f);
    }
    if (auto* ice = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "ice", lowIce_))) {
      m.lowIce = true;
      m.lowIceAnimation = ice->GetCurrentAnimationIndex();
    }
    for (Halvex::GameObject* o : Named("explosion")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.explosionByLowIce = m.explosionByLowIce || (x > 3900.0f && x < 4100.0f && y > -130.0f && y < -20.0f);
    }
    for (Halvex::GameObject* o : Named("door2")) {
      if (auto* door = dynamic_cast<Brenlow::DoorClass*>(o)) m.door2Open = m.door2Open || door->open != 0;
    }
    return m;
  }

  GameDriver& Driver() { return *driver_; }

private:
  std::unique_ptr<GameDriver> driver_;
  std::uint32_t hangingIce_ = 0;
  std::uint32_t shelfIce_ = 0;
  std::uint32_t shelfCrate_ = 0;
  std::vector<std::uint32_t> door3Crates_;
  std::uint32_t wire_ = 0;
  std::uint32_t fire_ = 0;
  std::uint32_t lowIce_ = 0;
};

TEST_F(Level31Opening, FromTheLedgeTheCrateFallsAndDoor3LetsItsCratesDownOntoTheSpikes) {
  std::vector<Moment> run;
  GameTest::EndStates states;
  const std::string session = std::string(BRENLOW_SOLUTIONS) + "/level31_crates.txt";
  ASSERT_NO_FATAL_FAILURE(GameTest::PlayRecorded(Driver(), session, "solution_level31_crates", kCratesFrames,
                                                 [&] { run.push_back(Take()); }, states));

  GameTest::ExpectAliveOnStage(run, kLevel31);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.bossX + kBossReach > m.x - 100.0f; }), -1);

  // The hanging ice melts once an explosion has come, and before the player
  // walks into it.
  const int firstExplosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosion; });
  const int hangingMelting =
      GameTest::FirstFrame(run, [](const Moment& m) { return m.hangingIce && m.hangingAnimation == 1; });
  const int hangingGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.hangingIce; });
  ASSERT_NE(firstExplosion, -1) << "no explosion";
  ASSERT_NE(hangingMelting, -1) << "the hanging ice never melted";
  ASSERT_NE(hangingGone, -1) << "the hanging ice is still there";
  EXPECT_LE(firstExplosion, hangingMelting);
  const int pastHangingIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 0.0f; });
  ASSERT_NE(pastHangingIce, -1);
  EXPECT_LT(hangingGone, pastHangingIce);

  // Both pits of the upper corridor are crossed over ice blocks standing in
  // them: four made, and the player never stands below the blocks' tops in
  // the corridor.
  int most = 0;
  for (const Moment& m : run) most = std::max(most, m.iceInCorridor);
  EXPECT_EQ(most, 4);
  EXPECT_EQ(GameTest::FirstFrame(run,
                       [](const Moment& m) {
                         const bool overPit = (m.x > 176.0f && m.x < 606.0f) || (m.x > 1039.0f && m.x < 1374.0f);
                         return overPit && m.onGround && m.y < 120.0f;
                       }),
            -1)
      << "the player stood in a spike pit";

  // Past the corridor's end the player stands on the ledge below the shelf,
  // from where the red shots go in under the crate.
  const Moment& ledge = run[kLedgeFrame];
  EXPECT_GT(ledge.x, 1380.0f);
  EXPECT_LT(ledge.x, 1527.0f);
  EXPECT_FLOAT_EQ(ledge.y, -93.0f);
  EXPECT_EQ(ledge.onGround, 1);

  // The crate rests on the ice block until an explosion beside the block,
  // under the crate, melts it; the crate then drops to the floor, its top
  // just below the ledge's.
  const int onLedge = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 1380.0f && m.onGround; });
  ASSERT_NE(onLedge, -1);
  EXPECT_NEAR(run[static_cast<std::size_t>(onLedge)].shelfCrateY, -97.6f, 0.5f) << "the crate does not rest on the ice";
  const int explosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosionUnderShelf; });
  const int melting =
      GameTest::FirstFrame(run, [](const Moment& m) { return m.shelfIce && m.shelfIceAnimation == 1; });
  const int iceGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.shelfIce; });
  ASSERT_NE(explosion, -1) << "no explosion under the crate";
  ASSERT_NE(melting, -1) << "the ice under the crate never melted";
  ASSERT_NE(iceGone, -1);
  EXPECT_LE(explosion, melting);
  const float crateAfter = run[static_cast<std::size_t>(iceGone) + 60].shelfCrateY;
  EXPECT_LT(crateAfter + 86.0f, -138.0f) << "the crate's top is not below the ledge's";
  EXPECT_GT(crateAfter - 86.0f, -340.0f) << "the crate fell through the floor";

  // The pit past the crate is jumped: the player stands on the wall's top
  // beyond it, then on switch1, which opens door3; the crates door3 held
  // up fall onto the spike floor.
  const int pastPit = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 1787.0f && m.onGround; });
  ASSERT_NE(pastPit, -1) << "the pit past the crate was never crossed";
  EXPECT_GT(pastPit, iceGone);
  EXPECT_GT(run[static_cast<std::size_t>(pastPit)].y, -110.0f) << "the player is in the pit, not on the wall";
  const int door3 = GameTest::FirstFrame(run, [](const Moment& m) { return m.door3Open; });
  ASSERT_NE(door3, -1) << "door3 never opened";
  EXPECT_GT(run[static_cast<std::size_t>(door3)].x, 1950.0f) << "door3 opened before the player reached switch1";
  EXPECT_GT(run[static_cast<std::size_t>(door3)].door3CratesHighestY, 380.0f) << "door3's crates did not wait for it";
  EXPECT_LT(run.back().door3CratesHighestY, -200.0f) << "door3's crates are not down on the spike floor";

  // From the long block, rain made on the block that carries door2's wire
  // makes the wire live, and only then does door2 open.
  const int onLongBlock = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.x > 2683.0f && m.x < 3083.0f && m.y == 76.0f && m.onGround;
  });
  ASSERT_NE(onLongBlock, -1) << "the long block was never reached";
  const int rain = GameTest::FirstFrame(run, [](const Moment& m) { return m.rainByWire; });
  const int live = GameTest::FirstFrame(run, [](const Moment& m) { return m.wireAnimation == 2; });
  const int door2 = GameTest::FirstFrame(run, [](const Moment& m) { return m.door2Open; });
  ASSERT_NE(rain, -1) << "no rain by the wire";
  ASSERT_NE(live, -1) << "the wire never went live";
  ASSERT_NE(door2, -1) << "door2 never opened";
  EXPECT_GT(rain, onLongBlock);
  EXPECT_EQ(run[static_cast<std::size_t>(rain)].wireAnimation, 1u) << "the wire's circuit was not open for the rain";
  EXPECT_LE(rain, live);
  EXPECT_LE(live, door2);

  // The long block above the spikes is reached over them, and the player
  // waits on it while the rain opens door2.
  const Moment& longBlock = run[kLongBlockFrame];
  EXPECT_GT(longBlock.x, 2683.0f);
  EXPECT_LT(longBlock.x, 3083.0f);
  EXPECT_FLOAT_EQ(longBlock.y, 76.0f);
  EXPECT_EQ(longBlock.onGround, 1);
  EXPECT_LT(door2, static_cast<int>(kLongBlockFrame));

  // In the pit beyond, an ice block made on its floor is the step out: the
  // player stands on it, above the floor, and climbs over the pit's right
  // wall through the open door2 onto the floor past it.
  const int pitIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceInPit; });
  ASSERT_NE(pitIce, -1) << "no ice block in the pit";
  const int onPitIce = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.iceInPit && m.onGround && m.x > 3300.0f && m.x < 3450.0f && m.y > -200.0f && m.y < -170.0f;
  });
  ASSERT_NE(onPitIce, -1) << "the player never stood on the ice block in the pit";
  const int pastDoor2 = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 3555.0f; });
  ASSERT_NE(pastDoor2, -1) << "the player never passed door2";
  EXPECT_GT(pastDoor2, onPitIce);
  EXPECT_TRUE(run[static_cast<std::size_t>(pastDoor2)].door2Open);

  // Past door2 the player waits on the floor beyond the pit, short of the
  // fire.
  const Moment& pastDoor2Moment = run[kPastDoor2Frame];
  EXPECT_GT(pastDoor2Moment.x, 3555.0f);
  EXPECT_LT(pastDoor2Moment.x, 3700.0f);
  EXPECT_FLOAT_EQ(pastDoor2Moment.y, -98.0f);
  EXPECT_EQ(pastDoor2Moment.onGround, 1);
  EXPECT_TRUE(pastDoor2Moment.fire);

  // Rain made short of the fire puts it out before the player passes its
  // place.
  const int fireRain = GameTest::FirstFrame(run, [](const Moment& m) { return m.rainByFire; });
  const int fireOut = GameTest::FirstFrame(run, [](const Moment& m) { return !m.fire; });
  const int pastFire = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 3829.0f; });
  ASSERT_NE(fireRain, -1) << "no rain by the fire";
  ASSERT_NE(fireOut, -1) << "the fire never went out";
  ASSERT_NE(pastFire, -1) << "the player never passed the fire's place";
  EXPECT_GT(fireRain, static_cast<int>(kPastDoor2Frame));
  EXPECT_LT(fireRain, fireOut);
  EXPECT_LT(fireOut, pastFire);

  // Past the fire the player stands on the floor of the low corridor,
  // stopped by the ice block that hangs in it.
  const Moment& lowIceMoment = run[kLowIceFrame];
  EXPECT_GT(lowIceMoment.x, 3829.0f);
  EXPECT_LT(lowIceMoment.x, 4040.0f);
  EXPECT_FLOAT_EQ(lowIceMoment.y, -98.0f);
  EXPECT_EQ(lowIceMoment.onGround, 1);
  EXPECT_TRUE(lowIceMoment.lowIce);

  // An explosion beside that ice block melts it before the player walks on
  // through its place.
  const int lowExplosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosionByLowIce; });
  const int lowMelting =
      GameTest::FirstFrame(run, [](const Moment& m) { return m.lowIce && m.lowIceAnimation == 1; });
  const int lowGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.lowIce; });
  const int pastLowIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 4040.0f; });
  ASSERT_NE(lowExplosion, -1) << "no explosion by the ice in the low corridor";
  ASSERT_NE(lowMelting, -1) << "the ice in the low corridor never melted";
  ASSERT_NE(lowGone, -1) << "the ice in the low corridor is still there";
  ASSERT_NE(pastLowIce, -1) << "the player never passed the ice's place";
  EXPECT_GT(lowExplosion, static_cast<int>(kLowIceFrame));
  EXPECT_LE(lowExplosion, lowMelting);
  EXPECT_LT(lowGone, pastLowIce);

  // The run ends further along the low corridor, the player standing.
  EXPECT_GT(run.back().x, 4250.0f);
  EXPECT_FLOAT_EQ(run.back().y, -98.0f);
  EXPECT_EQ(run.back().onGround, 1);

  ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayEndsAlike(Driver(), "solution_level31_crates", kCratesFrames, states));
}

}  // namespace Level31OpeningTest

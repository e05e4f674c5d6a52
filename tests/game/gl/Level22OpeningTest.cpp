// The opening of stage 2-2 played by input alone, from the stage's start as
// a switch to it builds it: the first turret killed by an explosion of three
// red shots, the fire put out by rain made of one red and two blue, the pit
// crossed, the pressure plate below the turret's ledge held down by an ice
// block of three blue shots, which shuts door4a so that the second turret's
// missiles burst on it, the ice melted by an explosion to open door4a again,
// and the second turret killed through it before its next missile. The
// session is a data file in the scripted-play text form; its replay must
// end where the session did.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "tests/game/GameStateSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/RecordedRunSupport.h"
#include "tests/game/SolutionSupport.h"

namespace {

using GameTest::GameDriver;

constexpr std::uint32_t kLevel22 = 6;
constexpr int kFrames = 1100;

// What the checks read of one frame.
struct Moment : GameTest::PlayerMoment {
  bool firstTurret = false;   // the top on the ledge past the fire still stands
  bool secondTurret = false;  // the top on the floor below the long platform
  bool explosion = false, rain = false, fire = false, missile = false;
  // An explosion left of the pillar (x 1070 to 1150) or right of it.
  bool blastWest = false, blastEast = false;
  bool iceOnPlate = false;  // an ice block on the shelf of the plate below the ledge
  std::int32_t door4a = -1, door4b = -1;
};

class Level22Opening : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(kLevel22);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), kLevel22);
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  std::vector<Halvex::GameObject*> Named(const char* name) { return GameTest::ObjectsNamed(*driver_, name); }
  bool InPlay(const char* name) { return GameTest::InPlay(*driver_, name); }
  std::int32_t DoorOpen(const char* name) { return GameTest::DoorOpen(*driver_, name); }

  Moment Take() {
    Moment m;
    static_cast<GameTest::PlayerMoment&>(m) = GameTest::ReadPlayer(*driver_);
    for (Halvex::GameObject* o : Named("turrettop")) {
      m.firstTurret = m.firstTurret || (o->GetPositionX() == 410.0f && o->GetPositionY() == 99.0f);
      m.secondTurret = m.secondTurret || (o->GetPositionX() == 1345.0f && o->GetPositionY() == -214.0f);
    }
    m.explosion = InPlay("explosion");
    for (Halvex::GameObject* o : Named("explosion")) {
      if (o->GetPositionY() < -420.0f) continue;
      m.blastWest = m.blastWest || o->GetPositionX() < 1070.0f;
      m.blastEast = m.blastEast || o->GetPositionX() > 1150.0f;
    }
    m.rain = InPlay("rain");
    m.fire = InPlay("fire");
    m.missile = InPlay("missile");
    for (Halvex::GameObject* o : Named("ice")) {
      m.iceOnPlate = m.iceOnPlate || (o->GetPositionX() > 870.0f && o->GetPositionX() < 960.0f &&
                                      o->GetPositionY() > -40.0f && o->GetPositionY() < 40.0f);
    }
    m.door4a = DoorOpen("door4a");
    m.door4b = DoorOpen("door4b");
    return m;
  }

  GameDriver& Driver() { return *driver_; }

private:
  std::unique_ptr<GameDriver> driver_;
};

TEST_F(Level22Opening, InputAloneKillsBothTurretsPutsOutTheFireAndWorksThePlate) {
  std::vector<Moment> run;
  GameTest::EndStates states;
  const std::string session = std::string(BRENLOW_SOLUTIONS) + "/level22_opening.txt";
  ASSERT_NO_FATAL_FAILURE(GameTest::PlayRecorded(Driver(), session, "solution_level22_opening", kFrames,
                                                 [&] { run.push_back(Take()); }, states));

  // The player lives through it all, on this stage.
  GameTest::ExpectAliveOnStage(run, kLevel22);

  // The turret past the fire goes once an explosion has come, and before the
  // player walks into its range.
  const int explosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosion; });
  const int turretGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.firstTurret; });
  ASSERT_NE(explosion, -1) << "no explosion";
  ASSERT_NE(turretGone, -1) << "the first turret still stands";
  EXPECT_LT(explosion, turretGone);
  // 450 units from the turret: its firing range.
  EXPECT_GT(GameTest::FirstFrame(run, [](const Moment& m) { return m.x > -40.0f; }), explosion)
      << "the player came into the turret's range before it was hit";

  // The fire goes once rain has fallen on it, and before the player walks
  // into its pit.
  const int rain = GameTest::FirstFrame(run, [](const Moment& m) { return m.rain; });
  const int fireGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.fire; });
  ASSERT_NE(rain, -1) << "no rain";
  ASSERT_NE(fireGone, -1) << "the fire still burns";
  EXPECT_LT(rain, fireGone);
  const int inPit = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 90.0f; });
  ASSERT_NE(inPit, -1) << "the player never reached the pit";
  EXPECT_LT(fireGone, inPit);

  // Before the plate is held door4a stands open and door4b shut; once the
  // ice holds it, door4b opens and door4a shuts, and they stay so with the
  // player gone from the plate, until the ice goes.
  EXPECT_EQ(run[100].door4a, 1);
  EXPECT_EQ(run[100].door4b, 0);
  const int held = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceOnPlate && m.door4a == 0; });
  ASSERT_NE(held, -1) << "no ice holds the plate";
  int iceGone = -1;
  for (std::size_t f = held; f < run.size() && iceGone < 0; ++f) {
    if (!run[f].iceOnPlate) iceGone = static_cast<int>(f);
  }
  ASSERT_NE(iceGone, -1) << "the ice on the plate never went";
  // Melted by an explosion that came while it held the plate.
  bool blast = false;
  for (int f = held; f < iceGone; ++f) blast = blast || run[f].blastWest;
  EXPECT_TRUE(blast) << "the ice went without an explosion";
  // While door4a was shut the second turret fired, and its missiles burst
  // on the door: the player, left of it, lived.
  bool fired = false;
  for (int f = held; f < iceGone; ++f) fired = fired || run[f].missile;
  EXPECT_TRUE(fired) << "the second turret never fired at the shut door";
  EXPECT_EQ(run.back().door4a, 1) << "door4a did not open again";

  // The second turret goes once the second explosion has come, and the
  // player stands on the floor left of the pillar.
  const int secondGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.secondTurret; });
  ASSERT_NE(secondGone, -1) << "the second turret still stands";
  bool secondBlast = false;
  for (int f = iceGone; f < secondGone; ++f) secondBlast = secondBlast || run[f].blastEast;
  EXPECT_TRUE(secondBlast) << "the second turret went without an explosion";
  EXPECT_LT(run.back().x, 1070.0f);
  EXPECT_LT(run.back().y, -150.0f);
  EXPECT_EQ(run.back().onGround, 1);

  // The replay, played back from the recording's start, ends where the
  // session did.
  ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayEndsAlike(Driver(), "solution_level22_opening", kFrames, states));
}

}  // namespace

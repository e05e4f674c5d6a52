// The opening of stage 3-1 played by input alone, from the stage's start as
// a switch to it builds it, ahead of the boss: the ice block hanging across
// the upper corridor melted by an explosion of three red shots, both spike
// pits of the corridor crossed on ice blocks of three blue shots each, and
// the drop past the corridor's end onto the ledge below the shelf. The
// session is a data file in the scripted-play text form; its replay must
// end where the session did.
//
// The way on from the ledge is closed, so stage 3-1 has no whole solution
// (StageSolutionBlocked.level31 below says why).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
constexpr int kFrames = 960;
// The boss's box reaches this far right of its position.
constexpr float kBossReach = 147.0f * 1.3f;

// What the checks read of one frame.
struct Moment {
  bool dead = false;
  float x = 0.0f, y = 0.0f;
  std::int32_t onGround = 0;
  std::uint32_t level = 0;
  float bossX = 0.0f;
  bool hangingIce = false;     // the ice block built across the upper corridor
  std::uint32_t hangingAnimation = 0;
  bool explosion = false;
  int iceInCorridor = 0;       // ice blocks standing in the corridor's spike pits
};

class Level31Opening : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(kLevel31);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), kLevel31);
    hangingIce_ = GameTest::IdNear(*driver_, "ice", 61.0f, 167.0f);
    ASSERT_NE(hangingIce_, 0u);
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  std::vector<Halvex::GameObject*> Named(const char* name) { return GameTest::ObjectsNamed(*driver_, name); }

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
    return m;
  }

  GameDriver& Driver() { return *driver_; }

private:
  std::unique_ptr<GameDriver> driver_;
  std::uint32_t hangingIce_ = 0;
};

TEST_F(Level31Opening, InputAloneMeltsTheHangingIceAndCrossesBothSpikePits) {
  std::vector<Moment> run;
  GameTest::EndStates states;
  const std::string session = std::string(BRENLOW_SOLUTIONS) + "/level31_opening.txt";
  ASSERT_NO_FATAL_FAILURE(GameTest::PlayRecorded(Driver(), session, "solution_level31_opening", kFrames,
                                                 [&] { run.push_back(Take()); }, states));

  // The player lives through it all, on this stage, and the boss never
  // comes near.
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.dead; }), -1);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.level != kLevel31; }), -1);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.bossX + kBossReach > m.x - 100.0f; }), -1);

  // The hanging ice melts once an explosion has come, and before the player
  // walks into it.
  const int explosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosion; });
  const int melting =
      GameTest::FirstFrame(run, [](const Moment& m) { return m.hangingIce && m.hangingAnimation == 1; });
  const int iceGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.hangingIce; });
  ASSERT_NE(explosion, -1) << "no explosion";
  ASSERT_NE(melting, -1) << "the hanging ice never melted";
  ASSERT_NE(iceGone, -1) << "the hanging ice is still there";
  EXPECT_LE(explosion, melting);
  const int pastIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 0.0f; });
  ASSERT_NE(pastIce, -1);
  EXPECT_LT(iceGone, pastIce);

  // Both pits are crossed over ice blocks standing in them: four made, and
  // the player never stands below the blocks' tops in the corridor.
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

  // The run ends on the ledge below the shelf, past the corridor's end.
  EXPECT_GT(run.back().x, 1380.0f);
  EXPECT_LT(run.back().x, 1527.0f);
  EXPECT_FLOAT_EQ(run.back().y, -93.0f);
  EXPECT_EQ(run.back().onGround, 1);

  // The replay, played back from the recording's start, ends where the
  // session did.
  ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayEndsAlike(Driver(), "solution_level31_opening", kFrames, states));
}

// Stage 3-1 as a whole, kept as an expected failure: from the ledge below
// the shelf (x 1380 to 1527, top -138) the only way on is the top of the
// block "fall1" at x 1530 to 1660, top -11.6, which rests on the ice block
// at (1601, -244). That top is 126 units above the ledge while a jump
// rises about 110 (a jump from the ledge's edge peaks at y 17, its feet
// 28 short); a jump from an ice block made on the ledge meets the downward
// spikes under the shelf (x 1490 to 1808, y 84 to 106: tried, the player
// dies at 1495, 45), and the ice that holds the block up cannot be melted:
// the block covers it from above and leaves gaps of 3 and 5 units, too
// narrow for a shot, beside it.
TEST(StageSolutionBlocked, level31) {
  GTEST_SKIP() << "stage 3-1 cannot be played past the ledge below the shelf: fall1's top (x 1530-1660) is "
                  "126 above the ledge, a jump rises about 110, a jump from ice on the ledge meets the spikes "
                  "under the shelf, and the ice holding fall1 up is out of every shot's reach";
}

}  // namespace Level31OpeningTest

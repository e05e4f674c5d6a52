// The level road: every level of the game, in the order a player meets
// them, built and started by the game's own level switch. One walk runs on
// the engine's main loop exactly as the executable does, from the cold
// start to the menu's Escape; ten walks on the test driver show that a
// round of the road leaves nothing behind in the tracking allocator.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine_Application.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_MyGame.h"
#include "tests/game/GameDriverSupport.h"
#include "tests/game/LevelRoadSupport.h"
#include "tests/game/LiveMemorySupport.h"
#include "tests/game/MainLoopSupport.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace {
namespace level_road_test {

constexpr std::uint32_t kMenu = 0, kIntro = 13;
constexpr std::size_t kCollisionActors = 52;
constexpr const char* kOptions = "blheader\n1\n0\n1\n3.5\n0\n";

std::vector<std::uint32_t> Indices(const std::vector<GameTest::RoadVisit>& visits) {
  std::vector<std::uint32_t> out;
  for (const GameTest::RoadVisit& visit : visits) out.push_back(visit.index);
  return out;
}

// Every level reached is the one of its index, laid out with its layers,
// filled, and the game holds the 52 collision actors rebuilt for it.
void ExpectEveryLevelBuilt(const std::vector<GameTest::RoadVisit>& visits) {
  for (const GameTest::RoadVisit& visit : visits) {
    SCOPED_TRACE("level " + std::to_string(visit.index) + " at pass " + std::to_string(visit.pass));
    ASSERT_LT(visit.index, Brenlow::kLevelCount);
    const Brenlow::LevelEntry& entry = Brenlow::GetLevelTable()[visit.index];
    EXPECT_EQ(visit.name, entry.name);
    EXPECT_EQ(visit.layers, Brenlow::GetLayerCount(entry.layerSet));
    EXPECT_GT(visit.objects, 0u);
    EXPECT_EQ(visit.collisionAssets, kCollisionActors);
  }
}

class LevelRoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(LevelRoadTest, FromTheColdStartThroughEveryLevelToTheMenusEscape) {
  GameTest::WorkingFolder folder(kOptions);
  ASSERT_FALSE(folder.Path().empty());
  InputTest::FakeInputSource input;
  input.clientX = 0;
  input.clientY = 0;
  input.clientWidth = 1024;
  input.clientHeight = 768;
  GameTest::LevelRoadWalker walker(input, 1);
  // A road that stalls must not hold the run: past these the loop is
  // asked to end, and the checks below say where it stood.
  constexpr int kGiveUpPass = 2000;
  constexpr int kGraceAfterEscape = 30;
  int lastPass = 0, escapePass = 0;
  const int code = GameTest::RunMainLoop([&](GameTest::ScriptedGame& game, int pass) {
    lastPass = pass;
    // Read at the first frame; from here on only the menu's Exit writes it.
    if (pass == 10) std::remove("options.txt");
    walker.Step(game);
    if (walker.Done() && !escapePass) escapePass = pass;
    if (pass >= kGiveUpPass || (escapePass && pass > escapePass + kGraceAfterEscape)) {
      Engine::Application::Quit();
    }
  });

  EXPECT_EQ(code, 0);
  EXPECT_EQ(walker.Stuck(), "");
  std::vector<std::uint32_t> expected = {kIntro, kMenu};
  expected.insert(expected.end(), GameTest::kRoadFromLevel11.begin(), GameTest::kRoadFromLevel11.end());
  EXPECT_EQ(Indices(walker.Visits()), expected);
  ASSERT_GE(walker.Visits().size(), 2u);
  // Pass 1 builds the intro; pass u + 1 is update u. Update 271 asks for
  // the menu, which the next pass builds.
  EXPECT_EQ(walker.Visits()[0].pass, 1);
  EXPECT_EQ(walker.Visits()[1].pass, 273);
  ExpectEveryLevelBuilt(walker.Visits());
  EXPECT_EQ(walker.RoundsDone(), 1);
  // The loop ended at the pump after the frame that took the Escape, and
  // the options went out as they came in.
  EXPECT_EQ(lastPass, escapePass);
  EXPECT_EQ(folder.Read("options.txt"), kOptions);
}

// Blocks the tracking allocator hands out while the road is walked, still
// live at the menu after each round. A first round may fill what then
// lasts the whole run (the font cache, the pictures kept across one
// switch, containers at their high-water mark); from the second on every
// round has to come back to the same count of blocks and bytes, exactly:
// the walk is frame for frame the same, and nothing of a level outlives
// the next switch but the pictures of the last two levels, which are the
// credits and the menu each time.
// Under the sanitizers a round costs some fifteen seconds, so that build
// walks four rounds (two compared with the second); the plain build walks ten.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMemoryRounds = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kMemoryRounds = 4;
#else
constexpr int kMemoryRounds = 10;
#endif
#else
constexpr int kMemoryRounds = 10;
#endif

TEST_F(LevelRoadTest, EveryRoundOfTheRoadAfterTheSecondKeepsTheSameLiveMemory) {
  constexpr int kRounds = kMemoryRounds;
  GameTest::LiveMemoryCounter counter;
  std::vector<GameTest::LiveMemoryCounter::Sample> afterRound(kRounds + 1);
  std::vector<GameTest::RoadVisit> visits;
  {
    GameTest::GameDriver driver{std::string(GameTest::kWindowedOptions)};
    GameTest::LevelRoadWalker walker(driver.input, kRounds);
    walker.onRound = [&](int round) { afterRound[round] = counter.Live(); };
    counter.Install();
    constexpr int kGiveUpFrame = 400 + kRounds * 200;
    while (walker.RoundsDone() < kRounds && !walker.Done() && driver.FrameNumber() < kGiveUpFrame) {
      walker.Step(driver.Game());
      driver.Frame();
    }
    counter.Uninstall();
    ASSERT_EQ(walker.Stuck(), "");
    ASSERT_EQ(walker.RoundsDone(), kRounds);
    visits = walker.Visits();
  }
  if (counter.Allocations() == 0) GTEST_SKIP() << "this build keeps the standard global new";
  ASSERT_FALSE(counter.Overflowed());
  std::vector<std::uint32_t> expected = {kIntro, kMenu};
  for (int round = 0; round < kRounds; ++round) {
    expected.insert(expected.end(), GameTest::kRoadFromLevel11.begin(), GameTest::kRoadFromLevel11.end());
  }
  EXPECT_EQ(Indices(visits), expected);
  // The walk stops as the last menu is found, before its objects are
  // counted; the menus before it were.
  visits.pop_back();
  ExpectEveryLevelBuilt(visits);
  for (int round = 2; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(afterRound[round].blocks, afterRound[2].blocks);
    EXPECT_EQ(afterRound[round].bytes, afterRound[2].bytes);
  }
  std::printf("live after round 1: %llu blocks, %llu bytes; after round %d: %llu blocks, %llu bytes\n",
              static_cast<unsigned long long>(afterRound[1].blocks),
              static_cast<unsigned long long>(afterRound[1].bytes), kRounds,
              static_cast<unsigned long long>(afterRound[kRounds].blocks),
              static_cast<unsigned long long>(afterRound[kRounds].bytes));
}

}  // namespace level_road_test
}  // namespace

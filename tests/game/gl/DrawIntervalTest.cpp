// A game that draws one frame in n plays exactly as one that draws every
// frame: nothing its state depends on may happen while a frame is drawn
// (world boxes, animation frames, texts, the camera, the HUD, the sound
// listener). On every stage, the first frames of the stage's solution, with
// the pause menu opened and closed on the way, are played once drawing
// every frame and once drawing one in kDrawInterval: every frame's state,
// the saved game at the end and the random sequence after it must agree.
//
// One stage alone: --gtest_filter='*DrawInterval*/level12'.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Core_Random.h"
#include "engine/Engine_RenderQueue.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "tests/game/GameStateSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/SolutionSupport.h"

namespace DrawIntervalTest {

using GameTest::GameState;

struct Stage {
  std::uint32_t index;
  const char* name;
};

constexpr Stage kStages[] = {{1, "level11"}, {2, "level12"}, {3, "level13"}, {5, "level21"},
                             {6, "level22"}, {7, "level23"}, {9, "level31"}, {10, "level32"}};

void PrintTo(const Stage& stage, std::ostream* out) { *out << stage.name; }
std::string StageName(const ::testing::TestParamInfo<Stage>& info) { return info.param.name; }

// Long enough for shots to fly, melt or freeze and come to rest, and for
// the player to walk and jump, on every stage's way.
constexpr int kFrames = 200;
// The pause menu over the solution's play: its controls and the cursor
// are the HUD's, queued in its update and drawn only on drawn frames.
constexpr const char* kPause = "150: tap Escape; 160: mouse 500,420; 172: mouse 520,300; 180: tap Escape";

struct Session {
  std::vector<GameState> frames;  // after each frame, the first is after frame 1
  int drawn = 0;
  int screenObjectsLeft = 0;  // frames that ended with the HUD's objects still queued
  std::string saved;
  std::vector<int> random;
};

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void StopEverySound(Halvex::Game& game) {
  for (const auto& [layer, object] : GameTest::HeldObjectsOf(game)) {
    if (auto* sound = dynamic_cast<Halvex::Sound*>(object)) sound->Stop();
  }
}

class DrawInterval : public ::testing::TestWithParam<Stage> {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }

  // The session on a fresh game of the stage, drawing one frame in interval.
  static void Play(std::uint32_t interval, Session& run) {
    Core::SeedRand(1);
    std::unique_ptr<GameTest::GameDriver> driver = GameTest::MakeSolutionDriver(GetParam().index);
    Halvex::Game& game = driver->Game();
    ASSERT_EQ(game.GetCurrentLevelIndex(), GetParam().index);
    game.SetDrawInterval(interval);
    std::string error;
    const std::string solution =
        GameTest::ReadSolution(std::string(BRENLOW_SOLUTIONS) + "/" + GetParam().name + ".txt", error);
    ASSERT_EQ(error, "");
    ASSERT_GT(GameTest::Play(*driver, solution), 0);
    ASSERT_GT(GameTest::Play(*driver, kPause), 0);
    for (int f = 1; f <= kFrames; ++f) {
      driver->Frame();
      run.frames.push_back(GameTest::SnapshotOf(driver->Game()));
      run.drawn += game.IsFrameDrawn() ? 1 : 0;
      const Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent();
      if (queue && !queue->GetScreenObjects().empty()) ++run.screenObjectsLeft;
    }
    // Everything a saved game holds, the HUD's state and the sprites' frame
    // timers among it, beyond what the snapshots describe. The mixer plays
    // sounds out in real time, not in frames, and the run drawing less
    // takes less of it: whether a sound is still playing would tell the
    // runs apart by their speed alone, so both save with every sound over.
    StopEverySound(game);
    ASSERT_TRUE(game.Save(Core::String("end")));
    driver->Frame();
    ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
    run.saved = ReadBytes(std::filesystem::path(driver->Folder()) / "Saves" / "end");
    for (int k = 0; k < 4; ++k) run.random.push_back(Core::Rand());
    GameTest::EndSolutionDriver(driver);
  }
};

TEST_P(DrawInterval, OneFrameInNPlaysAsEveryFrameDrawn) {
  Session every, some;
  ASSERT_NO_FATAL_FAILURE(Play(1, every));
  ASSERT_NO_FATAL_FAILURE(Play(GameTest::kDrawInterval, some));
  EXPECT_EQ(every.drawn, kFrames);
  // One in the interval, and the first of a level started again (a death).
  EXPECT_GE(some.drawn, kFrames / static_cast<int>(GameTest::kDrawInterval));
  EXPECT_LT(some.drawn, kFrames / 4);
  EXPECT_EQ(every.screenObjectsLeft, 0);
  EXPECT_EQ(some.screenObjectsLeft, 0);

  ASSERT_EQ(every.frames.size(), some.frames.size());
  for (std::size_t f = 0; f < every.frames.size(); ++f) {
    const std::string label = "frame " + std::to_string(f + 1);
    ASSERT_NO_FATAL_FAILURE(GameTest::ExpectSameState(every.frames[f], some.frames[f], label));
    // The first frame that differs says the most; the rest follow from it.
    if (::testing::Test::HasNonfatalFailure()) break;
  }
  EXPECT_FALSE(every.saved.empty());
  EXPECT_EQ(every.saved.size(), some.saved.size());
  EXPECT_TRUE(every.saved == some.saved) << "the saved games differ";
  EXPECT_EQ(every.random, some.random);
}

INSTANTIATE_TEST_SUITE_P(Stages, DrawInterval, ::testing::ValuesIn(kStages), StageName);

}  // namespace DrawIntervalTest

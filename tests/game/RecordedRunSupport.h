#pragma once
// A stage's session played while the game records a replay, sampled on
// every frame, and the replay then played back to the same end: what the
// tests of a stage's opening share. Each test samples what its stage's
// obstacles show (its own Moment) and reads the run with FirstFrame.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Core_String.h"
#include "halvex/Halvex_Game.h"
#include "tests/game/GameStateSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/SolutionSupport.h"

namespace GameTest {

// The first frame of run at which pred holds, or -1.
template <typename Moment, typename Pred>
int FirstFrame(const std::vector<Moment>& run, Pred pred) {
  for (std::size_t f = 0; f < run.size(); ++f) {
    if (pred(run[f])) return static_cast<int>(f);
  }
  return -1;
}

// Every frame of run finds the player alive and still on stage level.
template <typename Moment, typename Level>
void ExpectAliveOnStage(const std::vector<Moment>& run, Level level) {
  EXPECT_EQ(FirstFrame(run, [](const Moment& m) { return m.dead; }), -1) << "the frame the player died";
  EXPECT_EQ(FirstFrame(run, [level](const Moment& m) { return m.level != level; }), -1) << "the frame the stage was left";
}

// The game's whole state on the last frames of a run, by frame number: the
// replay of the run ends on one of them.
using EndStates = std::map<std::size_t, GameState>;

// Starts recording the replay replayName, plays the session file at
// sessionPath and runs frames frames, which must cover the whole session;
// sample is called before the first frame and after each one. Fatal
// failures: wrap in ASSERT_NO_FATAL_FAILURE.
inline void PlayRecorded(GameDriver& driver, const std::string& sessionPath, const char* replayName, int frames,
                         const std::function<void()>& sample, EndStates& states) {
  ASSERT_TRUE(driver.Game().ReplayRecordingStart(Core::ToCoreString(replayName)));
  std::string error;
  const std::string text = ReadSolution(sessionPath, error);
  ASSERT_EQ(error, "");
  const int last = Play(driver, text);
  ASSERT_GT(last, 0);
  ASSERT_LE(last, frames);
  sample();
  for (int f = 1; f <= frames; ++f) {
    driver.Frame();
    sample();
    if (f > frames - 4) states[static_cast<std::size_t>(f)] = SnapshotOf(driver.Game());
  }
}

// Stops the recording PlayRecorded started, plays the replay back from its
// start and expects it to end in the state the run had on that frame.
inline void ExpectReplayEndsAlike(GameDriver& driver, const char* replayName, int frames, EndStates& states) {
  Halvex::Game& game = driver.Game();
  game.ReplayRecordingStop();
  driver.Frame();
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone) << "the replay data was not written";
  ASSERT_TRUE(game.ReplayStart(Core::ToCoreString(replayName)));
  int played = 0;
  while (game.IsReplaying() && played < frames + 10) {
    driver.Frame();
    ++played;
  }
  ASSERT_FALSE(game.IsReplaying());
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  const std::size_t played_frames = game.GetReplayFrames().size();
  ASSERT_EQ(static_cast<std::size_t>(played), played_frames);
  ASSERT_EQ(states.count(played_frames), 1u) << played_frames << " frames played back";
  ExpectSameState(states[played_frames], SnapshotOf(driver.Game()), "the replay's last frame");
}

// The game's whole state after one frame, kept small for runs of thousands
// of frames: a hash of every line of its snapshot, and the level and player
// lines to say where a playback departed.
struct FrameSummary {
  std::size_t hash = 0;
  std::string where;
};

inline FrameSummary SummaryOf(Brenlow::MyGame& game) {
  const GameState state = SnapshotOf(game);
  std::string text = std::to_string(state.levelIndex) + "\n";
  for (const std::string& line : state.objects) text += line + "\n";
  text += state.player + "\n" + state.myGame + "\n";
  for (const auto& [name, count] : state.counts) text += name + " " + std::to_string(count) + "\n";
  return {std::hash<std::string>{}(text), "level " + std::to_string(state.levelIndex) + ", player " + state.player};
}

// Plays back the replay replayName (recorded and written already) and
// expects the game after playback frame k to be the game after frame k of
// the recorded run, live[k - 1], on every frame, the playback to end on its
// own, and to play every frame of its data; played is the number of
// frames it played.
// Fatal failures: wrap in ASSERT_NO_FATAL_FAILURE.
inline void ExpectReplayFollowsEveryFrame(GameDriver& driver, const char* replayName,
                                          const std::vector<FrameSummary>& live, std::size_t& played) {
  Halvex::Game& game = driver.Game();
  played = 0;
  ASSERT_TRUE(game.ReplayStart(Core::ToCoreString(replayName)));
  while (game.IsReplaying() && played < live.size() + 10) {
    driver.Frame();
    ++played;
    ASSERT_LE(played, live.size()) << "the playback runs past the recorded frames";
    const FrameSummary now = SummaryOf(driver.Game());
    ASSERT_EQ(now.hash, live[played - 1].hash) << "playback frame " << played << " departs from the live run:\n  live   "
                                               << live[played - 1].where << "\n  played " << now.where;
  }
  ASSERT_FALSE(game.IsReplaying()) << "the replay does not end";
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  EXPECT_EQ(played, game.GetReplayFrames().size());
}

}  // namespace GameTest

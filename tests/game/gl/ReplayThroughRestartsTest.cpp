// Replays of sessions that go through a restart with a key or a mouse
// button held: after a restart the devices wait until everything is up
// again, and the game sees nothing of what stays held. The replay must store
// what the game saw, so that it plays back the live run on every frame.
//
// Stage 1-1, with D held: the pause menu's Restart builds the stage again
// and the new player stands still until the keyboard stops waiting; with
// the left button held: the player dies on a spike and F1 restarts. And the
// mouse wheel, which reaches the game from the message pump rather than
// from a polled device, turned between keys and shots and in a pause.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "tests/game/RecordedRunSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/SolutionSupport.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace replay_through_restarts_test {

using GameTest::FrameSummary;
using GameTest::GameDriver;

constexpr std::uint32_t kStage11 = 1;

// What the checks of the live run read of one frame.
struct Moment {
  float x = 0.0f;
  std::int32_t dead = 0;
  std::int32_t paused = 0;
  std::int32_t shots = 0;  // red balls in play, the prototype included
  std::int32_t selected = 0;
  std::uint32_t level = 0;
};

class ReplayThroughRestarts : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(kStage11);
    // The player drops onto the floor it starts above.
    driver_->Frames(20);
    ASSERT_NE(Player(), nullptr);
    startX_ = Player()->GetPositionX();
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  Brenlow::PlayerClass* Player() {
    const std::vector<Halvex::GameObject*> found = GameTest::ObjectsNamed(*driver_, "player");
    return found.empty() ? nullptr : dynamic_cast<Brenlow::PlayerClass*>(found[0]);
  }

  // Records the session as replayName for frames frames, keeping what each
  // frame left, then stops the recording and writes it.
  void Record(const char* replayName, const std::string& session, int frames) {
    Halvex::Game& game = driver_->Game();
    ASSERT_TRUE(game.ReplayRecordingStart(Core::ToCoreString(replayName)));
    ASSERT_LE(GameTest::Play(*driver_, session), frames);
    for (int f = 1; f <= frames; ++f) {
      driver_->Frame();
      live_.push_back(GameTest::SummaryOf(driver_->Game()));
      Moment m;
      if (Brenlow::PlayerClass* player = Player()) {
        m.x = player->GetPositionX();
        m.dead = player->dead;
        m.selected = player->selectedColor;
      }
      m.paused = driver_->Game().paused;
      m.level = driver_->Game().GetCurrentLevelIndex();
      m.shots = static_cast<std::int32_t>(GameTest::ObjectsNamed(*driver_, "redball").size());
      moments_.push_back(m);
    }
    game.ReplayRecordingStop();
    driver_->Frame();
    ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone) << "the replay data was not written";
  }

  // The moment after frame f of the recorded session (1 is its first).
  const Moment& At(int f) const { return moments_.at(static_cast<std::size_t>(f - 1)); }
  // The first frame from `from` on whose moment pred holds, or -1.
  int FirstFrame(int from, const std::function<bool(const Moment&)>& pred) const {
    for (int f = from; f <= static_cast<int>(moments_.size()); ++f) {
      if (pred(At(f))) return f;
    }
    return -1;
  }

  void ExpectReplayFollows(const char* replayName) {
    std::size_t played = 0;
    ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayFollowsEveryFrame(*driver_, replayName, live_, played));
    // Every recorded frame but the one the stop was asked in.
    EXPECT_EQ(played, live_.size() - 1);
  }

  std::unique_ptr<GameDriver> driver_;
  float startX_ = 0.0f;
  std::vector<FrameSummary> live_;
  std::vector<Moment> moments_;
};

TEST_F(ReplayThroughRestarts, AKeyHeldThroughTheMenusRestartReplaysAsPlayed) {
  // The pause menu's second entry, Restart, lies just below the middle of
  // the screen; the keyboard's wait gives up 120 polls after the restart.
  ASSERT_NO_FATAL_FAILURE(Record("held_key", "1: down D; 30: tap Escape; 35: mouse 512,350; 40: click left", 240));
  EXPECT_GT(At(29).x - startX_, 20.0f) << "D walks";
  EXPECT_EQ(At(31).paused, 1);
  EXPECT_EQ(At(31).x, At(39).x) << "nothing moves in the pause";
  const float start = startX_;
  const int restarted = FirstFrame(40, [start](const Moment& m) { return m.paused == 0 && m.x == start; });
  ASSERT_GT(restarted, 0) << "Restart was not chosen";
  for (int f = restarted; f < restarted + 100; ++f) {
    ASSERT_EQ(At(f).x, startX_) << "frame " << f << ": the held D moved the new player";
  }
  EXPECT_GT(At(240).x - startX_, 20.0f) << "the keyboard took D again once it stopped waiting";

  ExpectReplayFollows("held_key");
}

TEST_F(ReplayThroughRestarts, AButtonHeldThroughADeathReplaysAsPlayed) {
  // Set above a spike before the recording starts: its saved start has the
  // player falling onto it. The held button shoots once; pressed again with
  // F1 and held through the restart, the mouse waits for it to come up and
  // the new player shoots nothing.
  const std::vector<Halvex::GameObject*> spikes = GameTest::ObjectsNamed(*driver_, "spike");
  ASSERT_FALSE(spikes.empty());
  GameTest::PlaceWithoutSweep(*Player(), spikes[0]->GetPosition() + Math::Vector2D(0.0f, 60.0f));
  ASSERT_NO_FATAL_FAILURE(
      Record("held_button", "1: mouse 700,400; hold left; 79: release left; 80: hold left; tap F1", 200));
  const int died = FirstFrame(1, [](const Moment& m) { return m.dead != 0; });
  ASSERT_GT(died, 0) << "the player never died";
  ASSERT_LT(died, 80);
  EXPECT_EQ(At(died - 1).shots, 2) << "the held button shot once";
  EXPECT_EQ(At(200).dead, 0) << "F1 restarted the stage";
  EXPECT_EQ(At(200).x, startX_);
  for (int f = 90; f <= 200; ++f) {
    ASSERT_EQ(At(f).shots, 1) << "frame " << f << ": the new player shot with the button held since the death";
  }

  ExpectReplayFollows("held_button");
}

TEST_F(ReplayThroughRestarts, WheelTurnsReplayAsPlayed) {
  using Brenlow::NextBallColor;
  using Brenlow::PreviousBallColor;
  // Turns in the recording's first frame, towards and away from the user,
  // three notches in one frame, a notch each way in one frame (they
  // cancel), one in the pause, between walking, digit keys and shots, and
  // 274 notches away from the user in one frame, whose 16-bit sum wraps to
  // a turn towards the user (more than a replay frame holds). And in one
  // frame 254 turns that cancel, then the largest whole turns, one towards
  // the user and two away: the last two are more than the wheel keeps
  // apart in a frame, and their sum leaves the int range, while the 16-bit
  // sum of all ends at -8, a turn towards the user. And one more notch
  // away than towards, then the largest turns, two away and one towards:
  // the 16-bit sum ends at +112, a turn away, while the last three sum to
  // 2^31 - 8, which the list must keep in whole notches.
  std::string beyondTheList = "125:";
  for (int i = 0; i < 127; ++i) beyondTheList += " wheel up; wheel down;";
  beyondTheList += " wheel -17895697; wheel 17895697; wheel 17895697; 127: wheel up;";
  for (int i = 0; i < 127; ++i) beyondTheList += " wheel up; wheel down;";
  beyondTheList += " wheel 17895697; wheel 17895697; wheel -17895697";
  ASSERT_NO_FATAL_FAILURE(Record("wheel",
                                 "1: mouse 700,400; wheel down; 10: down D; 20: wheel up; 25: click left;"
                                 "30: up D; 40: wheel 3; 45: click left; 50: tap 2; 55: wheel down;"
                                 "60: wheel up; wheel down; 70: tap Escape; 80: wheel up; 90: tap Escape;"
                                 "100: wheel -2; 102: tap 1; 105: click left; 110: wheel down; 120: wheel 274;" +
                                     beyondTheList,
                                 130));
  // The live run did what it was scripted to: every turn outside the pause
  // moved the selection once, by its sum's sign.
  EXPECT_EQ(At(1).selected, NextBallColor(Brenlow::kRed));
  EXPECT_EQ(At(20).selected, Brenlow::kRed);
  EXPECT_EQ(At(40).selected, PreviousBallColor(Brenlow::kRed));
  EXPECT_EQ(At(50).selected, Brenlow::kBlue);
  EXPECT_EQ(At(55).selected, NextBallColor(Brenlow::kBlue));
  EXPECT_EQ(At(60).selected, At(59).selected) << "a notch each way cancels";
  EXPECT_EQ(At(80).paused, 1);
  EXPECT_EQ(At(89).selected, At(60).selected) << "the pause takes no turn";
  EXPECT_EQ(At(100).selected, NextBallColor(At(99).selected));
  EXPECT_EQ(At(110).selected, NextBallColor(At(109).selected));
  EXPECT_GT(At(106).shots, At(104).shots) << "a red shot after the turns";
  EXPECT_EQ(At(120).selected, NextBallColor(At(119).selected)) << "274 notches away read as a turn towards";
  EXPECT_EQ(At(125).selected, NextBallColor(At(124).selected)) << "the frame beyond the list read as a turn towards";
  EXPECT_EQ(At(127).selected, PreviousBallColor(At(126).selected))
      << "the frame whose merged turns leave the int range read as a turn away";

  // A wheel turned during the playback is the live player's, not the
  // recorded one's: it is ignored, as keys are.
  GameTest::Play(*driver_, "5: wheel up; 30: wheel 4; 61: wheel down");
  ExpectReplayFollows("wheel");

  // Once the playback is over, the live wheel reaches the game again.
  driver_->Frames(2);
  ASSERT_NE(Player(), nullptr);
  const std::int32_t before = Player()->selectedColor;
  GameTest::Play(*driver_, "1: wheel down");
  driver_->Frame();
  EXPECT_EQ(Player()->selectedColor, NextBallColor(before));
}

// A turn the paused player hears in the frame that leaves the stage for the
// menu stays in the wheel's sum, which no player reads or resets until the
// next stage's player does in its first update. The playback must hand the
// turn out before that frame's switch, as the pump did, or the next stage
// starts on another colour.
TEST_F(ReplayThroughRestarts, AWheelTurnAsTheStageIsLeftReplaysIntoTheNextStage) {
  // The pause menu's third entry, Main Menu; in the menu, the pointer out
  // of its column, Enter chooses Play, then Start Game, which is stage 1-1.
  ASSERT_NO_FATAL_FAILURE(Record("wheel_leaving",
                                 "1: tap Escape; 5: mouse 512,284; 10: click left; 11: wheel down; mouse 1000,700;"
                                 "30: tap Enter; 50: tap Enter",
                                 90));
  const int inMenu = FirstFrame(1, [](const Moment& m) { return m.level != kStage11; });
  ASSERT_EQ(inMenu, 11) << "Main Menu was not chosen";
  const int back = FirstFrame(inMenu, [](const Moment& m) { return m.level == kStage11; });
  ASSERT_GT(back, inMenu) << "the menu did not start the stage";
  EXPECT_EQ(At(back).selected, Brenlow::NextBallColor(Brenlow::kRed)) << "the new player took the turn";

  ExpectReplayFollows("wheel_leaving");
}

}  // namespace replay_through_restarts_test
}  // namespace

// Every stage played for a few hundred frames by injected keys and mouse
// alone, as a player would: shots of each selectable colour (chosen by a
// digit key, the right button and the wheel) that come to rest and are
// picked up again, a walk and a jump, a pause that holds the world still,
// a death on a spike and the restart. And every stage's replay round trip:
// a scripted session recorded, played back from its saved start, ending as
// the recorded session did.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "pal/PAL_Window.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/StageTestSupport.h"

namespace {

using GameTest::GameDriver;

struct StageCase {
  std::uint32_t index;
  const char* name;
};

constexpr StageCase kStages[] = {{1, "level11"}, {2, "level12"}, {3, "level13"}, {5, "level21"},
                                 {6, "level22"}, {7, "level23"}, {9, "level31"}, {10, "level32"}};

void PrintTo(const StageCase& stage, std::ostream* out) { *out << stage.name; }

std::string StageName(const ::testing::TestParamInfo<StageCase>& info) { return info.param.name; }

// The names whose counts a session changes: the shot balls and their
// prototypes, the lying balls, the pick-up effect and the eraser.
constexpr const char* kCountedNames[] = {"redball",    "blueball",    "yellowball", "redball2", "blueball2",
                                         "yellowball2", "pickball",   "erase",      "player"};

std::string TextOf(Halvex::Text* text) {
  return text ? std::string(text->GetText().data(), text->GetText().size()) : std::string("<none>");
}

// What a player sees of the game after one frame.
struct Snapshot {
  std::uint32_t level = 0;
  float x = 0, y = 0;
  std::int32_t onGround = 0, dead = 0, paused = 0, selected = 0;
  std::array<std::int32_t, 5> stock{};
  std::map<std::string, int> counts;
  std::string selball, pausetext, deathtext;
  bool selballVisible = false;
  Math::Vector2D pausemenu;

  // The outcome a replay must reproduce.
  bool SameOutcome(const Snapshot& o) const {
    return level == o.level && x == o.x && y == o.y && dead == o.dead && paused == o.paused &&
           selected == o.selected && stock == o.stock && counts == o.counts && selball == o.selball;
  }
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  out << "level " << s.level << " player " << s.x << "," << s.y << " dead " << s.dead << " paused " << s.paused
      << " colour " << s.selected << " stocks " << s.stock[1] << "/" << s.stock[2] << "/" << s.stock[3] << "/"
      << s.stock[4] << " \"" << s.selball << "\"";
  for (const auto& [name, count] : s.counts) out << " " << name << "=" << count;
  return out;
}

class StagePlay : public ::testing::TestWithParam<StageCase> {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::DriverOnStage(GetParam().index);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), GetParam().index);
    ASSERT_NE(Player(), nullptr);
    // The player drops onto the floor it starts above.
    driver_->Frames(20);
    ASSERT_EQ(Player()->onGround, 1);
    start_ = Take();
  }
  void TearDown() override {
    driver_.reset();
    Halvex::Game::SetDirectoryForTesting("");
  }

  GameDriver& Driver() { return *driver_; }
  // The settled stage before any input.
  Snapshot start_;

  template <typename T>
  T* Find(const char* name) {
    std::vector<Halvex::GameObject*> found;
    Driver().Game().GetCurrentLevel()->GetGameObjectsByName(name, found);
    return found.empty() ? nullptr : dynamic_cast<T*>(found[0]);
  }
  Brenlow::PlayerClass* Player() { return Find<Brenlow::PlayerClass>("player"); }

  Snapshot Take() {
    Snapshot s;
    s.level = Driver().Game().GetCurrentLevelIndex();
    s.paused = Driver().Game().paused;
    if (const Brenlow::PlayerClass* p = Player()) {
      s.x = p->GetPositionX();
      s.y = p->GetPositionY();
      s.onGround = p->onGround;
      s.dead = p->dead;
      s.selected = p->selectedColor;
      for (std::int32_t c = Brenlow::kRed; c <= Brenlow::kYellow; ++c) s.stock[c] = p->GetStock(c);
    }
    std::vector<Halvex::GameObject*> found;
    for (const char* name : kCountedNames) {
      Driver().Game().GetCurrentLevel()->GetGameObjectsByName(name, found);
      s.counts[name] = static_cast<int>(found.size());
    }
    auto* selball = Find<Halvex::Text>("selball");
    s.selball = TextOf(selball);
    s.selballVisible = selball && selball->GetVisible();
    s.pausetext = TextOf(Find<Halvex::Text>("pausetext"));
    s.deathtext = TextOf(Find<Halvex::Text>("deathtext"));
    if (auto* menu = Find<Halvex::Sprite>("pausemenu")) s.pausemenu = menu->GetPosition();
    return s;
  }

  // Plays a session and keeps what each of its frames left: element f is
  // the state after frame f (element 0 the state before the first).
  std::vector<Snapshot> Session(const std::string& text, int frames) {
    const int last = GameTest::Play(Driver(), text);
    EXPECT_LE(last, frames);
    std::vector<Snapshot> timeline{Take()};
    for (int f = 1; f <= frames; ++f) {
      Driver().Frame();
      timeline.push_back(Take());
    }
    return timeline;
  }

  // The pointer a little ahead of the player's feet, where a shot comes to
  // rest close enough for the player to pick it up (the camera keeps the
  // player on the middle column and its own y at 0).
  std::string AimAtFeet() {
    const int x = Brenlow::ScreenWidth() / 2 + 40;
    const int y = Brenlow::ScreenHeight() / 2 + static_cast<int>(Player()->GetPositionY()) - 120;
    return "mouse " + std::to_string(x) + "," + std::to_string(y);
  }

private:
  std::unique_ptr<GameDriver> driver_;
};

// ---- The scripted play -----------------------------------------------------------------------

struct Shot {
  std::int32_t color;
  const char* shotName;
  const char* lyingName;
  const char* word;
  int frame;  // the frame of the click
};

TEST_P(StagePlay, ShootsEachColourPicksUpWalksJumpsPausesDiesAndRestarts) {
  // Red by its digit key, blue by the right button (the mouse cycle is on
  // by default), yellow by a wheel notch towards the user: green is made,
  // never chosen.
  const Shot shots[] = {{Brenlow::kRed, "redball", "redball2", "Red", 2},
                        {Brenlow::kBlue, "blueball", "blueball2", "Blue", 31},
                        {Brenlow::kYellow, "yellowball", "yellowball2", "Yellow", 61}};
  const std::vector<Snapshot> play = Session("1: " + AimAtFeet() + "; tap 1; 2: click left;"
                                             "30: click right; 31: click left;"
                                             "60: wheel down; 61: click left;"
                                             "90: down D; 105: up D; 122: tap W;"
                                             "170: tap Escape; 175: down D; 195: up D; 200: tap Escape;"
                                             "205: down A; 220: up A",
                                             230);

  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.shotName);
    const Snapshot& before = play[shot.frame - 1];
    const Snapshot& fired = play[shot.frame];
    EXPECT_EQ(fired.selected, shot.color);
    EXPECT_EQ(fired.counts.at(shot.shotName), 2) << "the prototype and one shot";
    EXPECT_EQ(fired.stock[shot.color], before.stock[shot.color] - 1);
    // The text is written before the shot: it shows the new stock a frame later.
    EXPECT_EQ(play[shot.frame + 1].selball,
              "Ball: " + std::string(shot.word) + " " + std::to_string(fired.stock[shot.color]));
    // The shot comes to rest at the player's feet and is picked up at once:
    // a lying ball and a pick-up effect appear, and the stock is whole again.
    bool lay = false, picked = false;
    for (int f = shot.frame + 1; f < shot.frame + 20; ++f) {
      lay = lay || play[f].counts.at(shot.lyingName) == 2;
      picked = picked || play[f].counts.at("pickball") == 2;
    }
    EXPECT_TRUE(lay);
    EXPECT_TRUE(picked);
    const Snapshot& after = play[shot.frame + 20];
    EXPECT_EQ(after.counts.at(shot.shotName), 1);
    EXPECT_EQ(after.counts.at(shot.lyingName), 1);
    EXPECT_EQ(after.stock[shot.color], before.stock[shot.color]);
  }

  // Walking right for 15 frames (short of the firing range of level21's
  // first turret), then a jump that lands where it rose.
  EXPECT_GT(play[105].x - play[89].x, 50.0f);
  float top = play[121].y;
  for (int f = 122; f < 165; ++f) top = std::max(top, play[f].y);
  EXPECT_GT(top - play[121].y, 60.0f);
  EXPECT_NEAR(play[165].y, play[121].y, 1.0f);
  EXPECT_EQ(play[165].onGround, 1);

  // Escape pauses: the pause menu comes to the player, the selection text
  // goes, and a held D moves nothing. Escape again resumes.
  EXPECT_EQ(play[169].paused, 0);
  EXPECT_EQ(play[170].paused, 1);
  EXPECT_EQ(play[171].pausemenu, Math::Vector2D(play[171].x, 0.0f));
  EXPECT_EQ(play[171].pausetext.rfind("== GAME PAUSED ==", 0), 0u) << play[171].pausetext;
  EXPECT_FALSE(play[171].selballVisible);
  EXPECT_EQ(play[199].x, play[171].x);
  EXPECT_EQ(play[199].y, play[171].y);
  EXPECT_EQ(play[200].paused, 0);
  EXPECT_EQ(play[201].pausemenu, Math::Vector2D(-1000.0f, -1000.0f));
  EXPECT_TRUE(play[201].selballVisible);
  EXPECT_LT(play[225].x - play[204].x, -50.0f);
  EXPECT_EQ(play[230].dead, 0);
  EXPECT_EQ(play[230].selected, Brenlow::kYellow);

  // Set on a spike, the player dies and is told how long until the restart.
  GameTest::PlaceWithoutSweep(*Player(), Find<Halvex::GameObject>("spike")->GetPosition() + Math::Vector2D(0, 60));
  Snapshot dying = Take();
  for (int f = 0; f < 60 && !dying.dead; ++f) {
    Driver().Frame();
    dying = Take();
  }
  ASSERT_EQ(dying.dead, 1);
  Driver().Frame();
  EXPECT_NE(Take().deathtext.find("Restarting in"), std::string::npos) << Take().deathtext;

  // F1 skips the wait: the stage is built again with a fresh, live player.
  const std::vector<Snapshot> restart = Session("1: tap F1; 10: down D; 30: up D", 32);
  const Snapshot& rebuilt = restart[5];
  EXPECT_EQ(rebuilt.level, GetParam().index);
  EXPECT_EQ(rebuilt.x, start_.x) << "the new player stands where the stage puts it";
  EXPECT_EQ(rebuilt.dead, 0);
  EXPECT_EQ(rebuilt.paused, 0);
  EXPECT_EQ(rebuilt.selected, Brenlow::kRed);
  EXPECT_EQ(rebuilt.stock, (std::array<std::int32_t, 5>{0, 15, 15, 15, 15}));
  EXPECT_EQ(rebuilt.selball, "Ball: Red 15");
  EXPECT_GT(restart[30].x - restart[9].x, 100.0f) << "the new player walks";
  EXPECT_EQ(restart[32].dead, 0);
  // Nothing asked the main loop to end.
  EXPECT_TRUE(PAL::ProcessMessages());
}

// ---- The replay round trip -------------------------------------------------------------------

TEST_P(StagePlay, AReplayOfAScriptedSessionEndsAsTheSessionDid) {
  Halvex::Game& game = Driver().Game();
  const Core::String name = Core::ToCoreString(std::string("play_") + GetParam().name);
  // The recording starts in the middle of things: a red shot on its way and
  // the player walking.
  const Snapshot atStart = Session("1: " + AimAtFeet() + "; 2: click left; 3: down D", 4).back();
  EXPECT_EQ(atStart.counts.at("redball"), 2);
  ASSERT_TRUE(game.ReplayRecordingStart(name));
  // The wheel too, though it reaches the game from the message pump and not
  // from a polled device: the digit keys choose again after its turns.
  const std::vector<Snapshot> recorded = Session("10: up D; 12: tap W; 20: wheel down; 30: tap 2; 31: click left;"
                                                 "40: wheel 2; 45: tap Escape; 50: down A; 55: wheel down; 60: up A;"
                                                 "65: tap Escape;"
                                                 "70: down A; 85: up A; 95: tap 3; 96: click left; 110: click right",
                                                 120);
  // The session did what it was scripted to: it walked on, turned the
  // wheel, shot blue, paused, shot yellow, and the right button cycled
  // yellow on to red.
  EXPECT_GT(recorded[10].x - recorded[0].x, 30.0f);
  EXPECT_EQ(recorded[20].selected, Brenlow::NextBallColor(recorded[19].selected));
  EXPECT_EQ(recorded[40].selected, Brenlow::PreviousBallColor(Brenlow::kBlue));
  EXPECT_EQ(recorded[31].counts.at("blueball"), 2);
  EXPECT_EQ(recorded[50].paused, 1);
  EXPECT_EQ(recorded[96].counts.at("yellowball"), 2);
  EXPECT_EQ(recorded[120].selected, Brenlow::kRed);
  game.ReplayRecordingStop();
  Driver().Frame();
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone) << "the replay data was not written";
  const Snapshot beforePlayback = Take();

  ASSERT_TRUE(game.ReplayStart(name));
  std::vector<Snapshot> played{Take()};
  while (game.IsReplaying() && played.size() < 400) {
    Driver().Frame();
    played.push_back(Take());
  }
  ASSERT_FALSE(game.IsReplaying());
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);

  // The data file holds every recorded frame but the last; playback goes
  // through them one per frame, from the state the recording started in.
  const std::size_t frames = game.GetReplayFrames().size();
  ASSERT_EQ(frames, recorded.size() - 2);
  ASSERT_EQ(played.size(), frames + 1);
  for (std::size_t f = 1; f <= frames; ++f) {
    ASSERT_TRUE(played[f].SameOutcome(recorded[f])) << "frame " << f << " of the playback:\n  played   "
                                                    << played[f] << "\n  recorded " << recorded[f];
  }

  // The next frame brings back the game as it was before the playback.
  Driver().Frame();
  const Snapshot back = Take();
  EXPECT_EQ(back.level, beforePlayback.level);
  EXPECT_NEAR(back.x, beforePlayback.x, 1.0f);
  EXPECT_NEAR(back.y, beforePlayback.y, 1.0f);
  EXPECT_EQ(back.counts, beforePlayback.counts);
  EXPECT_EQ(back.stock, beforePlayback.stock);
  EXPECT_EQ(back.selected, beforePlayback.selected);
  // That player came from a saved game, never started again: the wheel
  // still selects for it.
  const std::vector<Snapshot> wheel = Session("1: wheel down", 1);
  EXPECT_EQ(wheel[1].selected, Brenlow::NextBallColor(back.selected));
}

INSTANTIATE_TEST_SUITE_P(Stages, StagePlay, ::testing::ValuesIn(kStages), StageName);

// ---- The scenario text -----------------------------------------------------------------------

using Kind = GameTest::PlayStep::Kind;

TEST(ScenarioText, ReadsEveryActionAtItsFrame) {
  const GameTest::Scenario s = GameTest::ParseScenario(
      "10: down D; 40: UP d; tap escape; 50: mouse 900,-4; click left; hold right; 60: release right;"
      "wheel down; wheel 3; tap F12; down ctrl; down semicolon");
  ASSERT_EQ(s.error, "");
  const std::vector<GameTest::PlayStep> expected = {
      {10, Kind::kKeyDown, 56, 0},      {40, Kind::kKeyUp, 56, 0},     {40, Kind::kKeyDown, 22, 0},
      {41, Kind::kKeyUp, 22, 0},        {50, Kind::kPointer, 900, -4}, {50, Kind::kButtonDown, 1, 0},
      {51, Kind::kButtonUp, 1, 0},      {50, Kind::kButtonDown, 2, 0}, {60, Kind::kButtonUp, 2, 0},
      {60, Kind::kWheel, -120, 0},      {60, Kind::kWheel, 360, 0},    {60, Kind::kKeyDown, 110, 0},
      {61, Kind::kKeyUp, 110, 0},       {60, Kind::kKeyDown, 11, 0},   {60, Kind::kKeyDown, 155, 0},
  };
  EXPECT_EQ(s.steps, expected);
  EXPECT_EQ(s.LastFrame(), 61);
}

TEST(ScenarioText, AStepThatCannotBeReadIsNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"10: down D; 5: up D", "bad frame in \"5: up D\" (frames start at 1 and never go back)"},
      {"0: down D", "bad frame in \"0: down D\" (frames start at 1 and never go back)"},
      {"x: down D", "bad frame in \"x: down D\" (frames start at 1 and never go back)"},
      {"down Q1", "cannot read \"down Q1\""},
      {"tap F13", "cannot read \"tap F13\""},
      {"click up", "cannot read \"click up\""},
      {"mouse 10", "cannot read \"mouse 10\""},
      {"mouse 10,y", "cannot read \"mouse 10,y\""},
      {"wheel 0", "cannot read \"wheel 0\""},
      {"jump", "cannot read \"jump\""},
      {"3: down", "cannot read \"3: down\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const GameTest::Scenario s = GameTest::ParseScenario(c.text);
    EXPECT_EQ(s.error, c.error);
  }
  EXPECT_EQ(GameTest::ParseScenario("  ;; 3: tap A ;").error, "");
}

}  // namespace

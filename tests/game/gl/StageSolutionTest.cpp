// Every stage played through by a player's input alone, from its start to
// the teleporter: the sessions in tests/game/data/solutions/ hold key
// holds, pointer moves and clicks at chosen frames, nothing else (no
// developer key, nothing placed by the test). Each stage names the
// obstacles its way puts up, and each must be passed as the stage means it
// to be (an ice block melted by an explosion, a switch held down by ice, a
// door opened); the player never dies on the way; the win text shows and
// the next stage is asked for. The run is recorded as a replay and played
// back, and must end in the same state. A change to physics, collision or
// a game class that closes a stage's way fails here.
//
// One stage alone: --gtest_filter='*StageSolution*/level11'.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_TeleportClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/GameStateSupport.h"
#include "tests/game/RecordedRunSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/SolutionSupport.h"

namespace {

using GameTest::GameDriver;

// What passing an obstacle looks like, seen once on some frame before the
// teleporter is reached.
enum class Sign {
  // The object of that name that the stage builds nearest to (x, y) shows
  // animation `value` (an ice block's melt, a wire's live current).
  kAnimation,
  // That object is gone (a skeleton killed, an ice block melted away).
  kGone,
  // That object's collision pass found a sprite named `other` (a switch
  // held down by an ice block).
  kTouchedBy,
  // The door of that name is asked to open.
  kDoorOpen,
  // The player stands on ground beyond x (right of it when `value` is 1,
  // left of it when -1), alive: a stretch crossed.
  kPlayerBeyond,
};

struct Obstacle {
  const char* what;
  Sign sign;
  const char* name;
  float x = 0, y = 0;
  int value = 0;
  const char* other = "";
};

struct Stage {
  const char* name;
  std::uint32_t index;
  std::vector<Obstacle> obstacles;
};

void PrintTo(const Stage& stage, std::ostream* out) { *out << stage.name; }
std::string StageName(const ::testing::TestParamInfo<Stage>& info) { return info.param.name; }

const std::vector<Stage>& Stages() {
  static const std::vector<Stage> stages = {
      {"level11",
       1,
       {
           {"the first ice block melted by an explosion", Sign::kAnimation, "ice", 148, -176, 1},
           {"the spikes crossed on ice blocks", Sign::kPlayerBeyond, "", 1347, 0, 1},
           {"the ice under the second crate melted by a shot over it", Sign::kAnimation, "ice", 1872, -180, 1},
           {"the switch held down by an ice block", Sign::kTouchedBy, "switch1", 2951, -36, 0, "ice"},
           {"door1 opened", Sign::kDoorOpen, "door1"},
           {"the ice block under the platform melted", Sign::kAnimation, "ice", 2563, -215, 1},
           {"through door1", Sign::kPlayerBeyond, "", 3320, 0, 1},
       }},
      {"level12",
       2,
       {
           {"the first spike pit crossed on an ice block", Sign::kPlayerBeyond, "", 440, 0, 1},
           {"the skeleton killed by lightning", Sign::kAnimation, "skeleton", 468, -95, 1},
           {"the second row of spikes crossed on ice blocks", Sign::kPlayerBeyond, "", 1347, 0, 1},
           {"switch1 held down by an ice block", Sign::kTouchedBy, "switch1", 2002, 81, 0, "ice"},
           {"door1 opened", Sign::kDoorOpen, "door1"},
           {"the wire made live by rain", Sign::kAnimation, "sparkwire", 2295, 91, 2},
           {"door2 opened", Sign::kDoorOpen, "door2"},
           {"through door2", Sign::kPlayerBeyond, "", 3070, 0, 1},
       }},
      {"level13",
       3,
       {
           {"the first skeleton killed by lightning", Sign::kAnimation, "skeleton", -95, -193, 1},
           {"up onto the first block from an ice block", Sign::kPlayerBeyond, "", 300, 0, 1},
           {"the first spikes crossed on ice blocks", Sign::kPlayerBeyond, "", 1000, 0, 1},
           {"door1 opened by the player on its switch", Sign::kDoorOpen, "door1"},
           {"the shelf's switch held down by an ice block", Sign::kTouchedBy, "switch1", 1433, 79, 0, "ice"},
           {"door3a opened", Sign::kDoorOpen, "door3a"},
           {"the skeleton past door3a killed by lightning", Sign::kAnimation, "skeleton", 1480, -193, 1},
           {"the skeleton by door4a killed by lightning", Sign::kAnimation, "skeleton", 1756, -193, 1},
           {"through door4a onto the block", Sign::kPlayerBeyond, "", 2120, 0, 1},
           {"the long spikes crossed on ice blocks", Sign::kPlayerBeyond, "", 3170, 0, 1},
           {"the left ceiling ice block melted by an explosion", Sign::kAnimation, "ice", 3437, 184, 1},
           {"the right ceiling ice block melted by an explosion", Sign::kAnimation, "ice", 3540, 184, 1},
           {"the last spikes crossed on the crate the ice held", Sign::kPlayerBeyond, "", 3690, 0, 1},
       }},
      // The same stage the way its hint teaches: lightning, then rain on
      // each ceiling niche's wire, and across the spikes on what the wires'
      // doors let down.
      {"level13_wire",
       3,
       {
           {"the first skeleton killed by lightning", Sign::kAnimation, "skeleton", -95, -193, 1},
           {"up onto the first block from an ice block", Sign::kPlayerBeyond, "", 300, 0, 1},
           {"door2's wire broken open by lightning in its niche", Sign::kAnimation, "sparkwire", 506, 173, 1},
           {"door2's wire made live by rain in its niche", Sign::kAnimation, "sparkwire", 506, 173, 2},
           {"door2 opened", Sign::kDoorOpen, "door2"},
           {"the crate door2 let down walked on", Sign::kTouchedBy, "fall2", 740, 194, 0, "player"},
           {"the first spikes crossed", Sign::kPlayerBeyond, "", 1000, 0, 1},
           {"door1 opened by the player on its switch", Sign::kDoorOpen, "door1"},
           {"the shelf's switch held down by an ice block", Sign::kTouchedBy, "switch1", 1433, 79, 0, "ice"},
           {"door3a opened", Sign::kDoorOpen, "door3a"},
           {"the skeleton past door3a killed by lightning", Sign::kAnimation, "skeleton", 1480, -193, 1},
           {"the skeleton by door4a killed by lightning", Sign::kAnimation, "skeleton", 1756, -193, 1},
           {"door4b under the second niche opened by the player on its switch", Sign::kDoorOpen, "door4b"},
           {"the small doors' wire made live by rain in its niche", Sign::kAnimation, "sparkwire", 1819, 182, 2},
           {"the small doors opened", Sign::kDoorOpen, "smalldoora3"},
           {"through door4a onto the block", Sign::kPlayerBeyond, "", 2120, 0, 1},
           {"the first block the small doors let down walked on", Sign::kTouchedBy, "fall2", 2421, 463, 0, "player"},
           {"the second walked on", Sign::kTouchedBy, "fall1", 2686, 499, 0, "player"},
           {"the third walked on", Sign::kTouchedBy, "fall2", 2957, 463, 0, "player"},
           {"the long spikes crossed", Sign::kPlayerBeyond, "", 3170, 0, 1},
           {"the left ceiling ice block melted by an explosion", Sign::kAnimation, "ice", 3437, 184, 1},
           {"the right ceiling ice block melted by an explosion", Sign::kAnimation, "ice", 3540, 184, 1},
           {"the last spikes crossed on the crate the ice held", Sign::kPlayerBeyond, "", 3690, 0, 1},
       }},
      {"level21",
       5,
       {
           {"the first turret killed by an explosion", Sign::kGone, "turretbase", 221, -213},
           {"the first fire put out by rain", Sign::kGone, "fire", 616, -122},
           {"the skeleton killed by lightning", Sign::kAnimation, "skeleton", 880, -193, 1},
           {"the ice block on the long block melted by an explosion", Sign::kAnimation, "ice", 1509, -82, 1},
           {"the second turret killed by an explosion off the shelf", Sign::kGone, "turretbase", 1947, -114},
           {"switch1 held down by an ice block", Sign::kTouchedBy, "switch1", 1286, 70, 0, "ice"},
           {"door1 opened", Sign::kDoorOpen, "door1"},
           {"the spike pit crossed on an ice block", Sign::kPlayerBeyond, "", 1900, 0, 1},
           {"through door1", Sign::kPlayerBeyond, "", 2070, 0, 1},
           {"the second fire put out by rain", Sign::kGone, "fire", 2545, -122},
       }},
      {"level22",
       6,
       {
           {"the first turret killed by an explosion", Sign::kGone, "turrettop", 410, 99},
           {"the fire put out by rain", Sign::kGone, "fire", 238, 110},
           {"the plate below the ledge held down by an ice block", Sign::kTouchedBy, "switch1", 893, -32, 0, "ice"},
           {"the second turret killed", Sign::kGone, "turrettop", 1345, -214},
           {"the wire under the platform made live by rain", Sign::kAnimation, "sparkwire", 1457, -101, 2},
           {"door2 opened", Sign::kDoorOpen, "door2"},
           {"the skeleton killed", Sign::kAnimation, "skeleton", 1756, -193, 1},
           {"the third turret killed by lightning", Sign::kGone, "turrettop", 2687, -104},
           {"the spike pit crossed on ice blocks", Sign::kPlayerBeyond, "", 2611, 0, 1},
           {"the spikes before the trap crossed on an ice block", Sign::kPlayerBeyond, "", 3119, 0, 1},
           {"the last spikes crossed on the fallen block", Sign::kPlayerBeyond, "", 3676, 0, 1},
       }},
      {"level23",
       7,
       {
           {"the first turret killed from beyond its range", Sign::kGone, "turretbase", 160, -213},
           {"the first fire put out by rain", Sign::kGone, "fire", 376, -121},
           {"switch1 held down by an ice block", Sign::kTouchedBy, "switch1", 1692, 99, 0, "ice"},
           {"door1 opened", Sign::kDoorOpen, "door1"},
           {"the second turret killed by lightning", Sign::kGone, "turretbase", 1768, -214},
           {"the skeleton below door1 killed by lightning", Sign::kAnimation, "skeleton", 1480, -193, 1},
           {"up onto the high block from an ice block", Sign::kPlayerBeyond, "", 2060, 0, 1},
           {"the wire's circuit opened by lightning", Sign::kAnimation, "sparkwire", 2283, -166, 1},
           {"the wire made live by rain", Sign::kAnimation, "sparkwire", 2283, -166, 2},
           {"door4 opened", Sign::kDoorOpen, "door4"},
           {"the spike pit crossed on the crate door4 held", Sign::kPlayerBeyond, "", 2800, 0, 1},
           {"the skeleton on the low floor killed by lightning", Sign::kAnimation, "skeleton", 3349, -168, 1},
           {"the ceiling ice block melted by an explosion", Sign::kAnimation, "ice", 3490, 179, 1},
           {"up to the corridor on the crate the ice held", Sign::kPlayerBeyond, "", 3620, 0, 1},
           {"through the corridor past its spike traps", Sign::kPlayerBeyond, "", 4560, 0, 1},
       }},
      {"level31",
       9,
       {
           {"the ice hanging across the upper corridor melted by an explosion", Sign::kAnimation, "ice", 61, 167, 1},
           {"the upper corridor's spike pits crossed on ice blocks", Sign::kPlayerBeyond, "", 1380, 0, 1},
           {"the ice under the crate melted by shots bounced in under it", Sign::kAnimation, "ice", 1601, -244, 1},
           {"door3 opened by switch1", Sign::kDoorOpen, "door3"},
           {"over the spike floor on door3's crates", Sign::kPlayerBeyond, "", 2683, 0, 1},
           {"the wire made live by rain", Sign::kAnimation, "sparkwire", 3353, 235, 2},
           {"door2 opened", Sign::kDoorOpen, "door2"},
           {"out of the pit by an ice block, through door2", Sign::kPlayerBeyond, "", 3555, 0, 1},
           {"the fire put out by rain", Sign::kGone, "fire", 3829, -26},
           {"the low corridor's ice melted by an explosion", Sign::kAnimation, "ice", 4040, -74, 1},
           {"the last turret killed from beyond its range", Sign::kGone, "turretbase", 4881, -112},
       }},
      {"level32",
       10,
       {
           {"the fire put out by rain", Sign::kGone, "fire", 664, -192},
           {"the first turret killed by an explosion", Sign::kGone, "turrettop", 992, -183},
           {"the wire over the platform opened by lightning", Sign::kAnimation, "sparkwire", 412, 256, 1},
           {"the wire over the platform made live by rain", Sign::kAnimation, "sparkwire", 412, 256, 2},
           {"door2 opened", Sign::kDoorOpen, "door2"},
           {"the low turret killed by lightning", Sign::kGone, "turrettop", 1694, -283},
           {"the low skeleton killed by lightning", Sign::kAnimation, "skeleton", 1797, -263, 1},
           {"switch1 held down by an ice block", Sign::kTouchedBy, "switch1", 1673, 90, 0, "ice"},
           {"door4b opened", Sign::kDoorOpen, "door4b"},
           {"the spike floor crossed on ice blocks", Sign::kPlayerBeyond, "", 3008, 0, 1},
           {"the turret before the corridor killed by lightning", Sign::kGone, "turrettop", 3423, -236},
           {"through the corridor past its floor traps", Sign::kPlayerBeyond, "", 4530, 0, 1},
           {"the wire in the skeleton room's cup made live by rain", Sign::kAnimation, "sparkwire", 4419, 288, 2},
           {"door3 opened", Sign::kDoorOpen, "door3"},
           {"through door3", Sign::kPlayerBeyond, "", 5011, 0, 1},
       }},
  };
  return stages;
}

std::string SolutionPath(const Stage& stage) {
  return std::string(BRENLOW_SOLUTIONS) + "/" + stage.name + ".txt";
}

// The frames a session may take past its last step for the teleporter's
// touch to show.
constexpr int kSettleFrames = 600;
// The teleporter asks for the next stage 90 frames after the touch.
constexpr int kExitFrames = 120;

class StageSolution : public ::testing::TestWithParam<Stage> {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(GetParam().index);
    ASSERT_EQ(Game().GetCurrentLevelIndex(), GetParam().index);
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  GameDriver& Driver() { return *driver_; }
  Halvex::Game& Game() { return Driver().Game(); }

  template <typename T>
  T* First(const char* name) {
    const std::vector<Halvex::GameObject*> found = GameTest::ObjectsNamed(Driver(), name);
    return found.empty() ? nullptr : dynamic_cast<T*>(found[0]);
  }

  // Whether the obstacle's sign shows on this frame; id is the object the
  // obstacle names, picked at the start.
  bool Shows(const Obstacle& o, std::uint32_t id) {
    Halvex::GameObject* object = id ? GameTest::ObjectWithId(Driver(), o.name, id) : nullptr;
    switch (o.sign) {
      case Sign::kAnimation: {
        auto* sprite = dynamic_cast<Halvex::Sprite*>(object);
        return sprite && sprite->GetCurrentAnimationIndex() == static_cast<std::uint32_t>(o.value);
      }
      case Sign::kGone: return id != 0 && object == nullptr;
      case Sign::kTouchedBy: return object && object->GetCollisionResults().IsCollidedWithSprite(o.other, true);
      case Sign::kDoorOpen: {
        auto* door = First<Brenlow::DoorClass>(o.name);
        return door && door->open != 0;
      }
      case Sign::kPlayerBeyond: {
        auto* player = First<Brenlow::PlayerClass>("player");
        return player && !player->dead && player->onGround &&
               (o.value < 0 ? player->GetPositionX() < o.x : player->GetPositionX() > o.x);
      }
    }
    return false;
  }

private:
  std::unique_ptr<GameDriver> driver_;
};

TEST_P(StageSolution, ThePlayerReachesTheTeleporterByInputAlone) {
  const Stage& stage = GetParam();
  std::string error;
  const std::string text = GameTest::ReadSolution(SolutionPath(stage), error);
  ASSERT_EQ(error, "");

  // The obstacles' objects, as the stage builds them.
  std::vector<std::uint32_t> ids;
  for (const Obstacle& o : stage.obstacles) {
    const bool named = o.sign == Sign::kAnimation || o.sign == Sign::kGone || o.sign == Sign::kTouchedBy;
    ids.push_back(named ? GameTest::IdNear(Driver(), o.name, o.x, o.y) : 0);
    if (named) {
      EXPECT_NE(ids.back(), 0u) << "no " << o.name << " near " << o.x << "," << o.y;
    }
  }
  std::vector<int> passedOn(stage.obstacles.size(), 0);

  const Core::String replay = Core::ToCoreString(std::string("solution_") + stage.name);
  ASSERT_TRUE(Game().ReplayRecordingStart(replay));
  const int last = GameTest::Play(Driver(), text);
  ASSERT_GT(last, 0) << "an empty session";

  auto* teleport = First<Brenlow::TeleportClass>("teleport");
  ASSERT_NE(teleport, nullptr);
  auto* wintext = First<Halvex::Text>("wintext");
  ASSERT_NE(wintext, nullptr);
  const Math::Vector2D winAt = teleport->GetPosition() + Math::Vector2D(-50.0f, 50.0f);

  // The game after every frame, for the playback to follow.
  std::vector<GameTest::FrameSummary> live;
  int reached = 0;
  for (int f = 1; f <= last + kSettleFrames && !reached; ++f) {
    Driver().Frame();
    live.push_back(GameTest::SummaryOf(Driver().Game()));
    ASSERT_EQ(Game().GetCurrentLevelIndex(), stage.index) << "frame " << f << ": the stage was left";
    auto* player = First<Brenlow::PlayerClass>("player");
    ASSERT_NE(player, nullptr) << "frame " << f;
    ASSERT_EQ(player->dead, 0) << "frame " << f << ": the player died at " << player->GetPositionX() << ","
                               << player->GetPositionY();
    for (std::size_t k = 0; k < stage.obstacles.size(); ++k) {
      if (!passedOn[k] && Shows(stage.obstacles[k], ids[k])) passedOn[k] = f;
    }
    if (teleport->exitCountdown != 0) reached = f;
  }
  for (std::size_t k = 0; k < stage.obstacles.size(); ++k) {
    EXPECT_NE(passedOn[k], 0) << "never passed: " << stage.obstacles[k].what;
  }
  if (auto* player = First<Brenlow::PlayerClass>("player"); player && !reached) {
    ADD_FAILURE() << "the teleporter was never reached: the player stopped at " << player->GetPositionX() << ","
                  << player->GetPositionY();
  }
  ASSERT_NE(reached, 0);
  EXPECT_EQ(wintext->GetPosition(), winAt) << "the win text does not show at the teleporter";

  // The replay ends one frame short of what was recorded: one more frame
  // on, it reproduces the frame the teleporter was reached on.
  const GameTest::GameState atTouch = GameTest::SnapshotOf(Driver().Game());
  Driver().Frame();
  Game().ReplayRecordingStop();
  Driver().Frame();
  ASSERT_EQ(Game().GetLastFileResult(), Halvex::Game::FileResult::kDone) << "the replay data was not written";
  const std::uint32_t exitCountdown = teleport->exitCountdown;

  // The playback is the live run again on every frame, not only at its end.
  std::size_t played = 0;
  ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayFollowsEveryFrame(Driver(), Core::ToStdString(replay).c_str(), live, played));
  EXPECT_EQ(played, static_cast<std::size_t>(reached));
  GameTest::ExpectSameState(atTouch, GameTest::SnapshotOf(Driver().Game()), "the replay's end");

  // The game comes back as it was before the playback, and the teleporter
  // asks for the next stage.
  Driver().Frame();
  teleport = First<Brenlow::TeleportClass>("teleport");
  ASSERT_NE(teleport, nullptr);
  EXPECT_GE(teleport->exitCountdown, exitCountdown);
  bool asked = false;
  for (int f = 0; f < kExitFrames && !asked; ++f) {
    Driver().Frame();
    asked = Game().IsLevelSwitchPending() || Game().GetCurrentLevelIndex() == stage.index + 1;
  }
  EXPECT_TRUE(asked) << "the next stage was not asked for";
}

INSTANTIATE_TEST_SUITE_P(Stages, StageSolution, ::testing::ValuesIn(Stages()), StageName);

// Every kept session is one a player could play: the pointer never leaves
// the 1024 by 768 window (a real pointer cannot aim from outside it).
TEST(StageSessions, AimFromInsideTheWindow) {
  std::error_code ec;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BRENLOW_SOLUTIONS, ec)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    std::string error;
    const GameTest::Scenario scenario = GameTest::ParseScenario(GameTest::ReadSolution(entry.path().string(), error));
    ASSERT_EQ(error, "");
    ASSERT_EQ(scenario.error, "");
    for (const GameTest::PlayStep& step : scenario.steps) {
      if (step.kind != GameTest::PlayStep::Kind::kPointer) continue;
      EXPECT_TRUE(step.value >= 0 && step.value < 1024 && step.y >= 0 && step.y < 768)
          << "frame " << step.frame << ": mouse " << step.value << "," << step.y;
    }
  }
  EXPECT_GE(files, 8);
}

}  // namespace

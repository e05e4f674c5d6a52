// The player at the corners of real stage geometry, where held keys once
// did nothing: a foot circle that stands on a block's top corner crosses
// the block's side face too, and a resting contact with that face held the
// player as if it stood beside the wall; wedged between an ice block and a
// pillar, the ice's inner lines (faces seen from inside the ice) pinned it
// to the floor so that it could not even jump; and the contacts it made in
// the pit, kept while it still touched anything, held it in the air above
// the pit once it had jumped. Each row sets the player
// down where the fault showed, holds keys, and wants the player moving at
// its own speed within a few frames.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_PlayRules.h"
#include "tests/game/StageTestSupport.h"

namespace {

namespace Key = Brenlow::Key;
using Math::Vector2D;

// The player walks 22 units a second, 5.5 units a frame.
constexpr float kWalkPerFrame = 5.5f;

enum class Expect {
  kWalkRight,  // x grows at the walking speed
  kWalkLeft,   // x shrinks at the walking speed
  kRise,       // the jump lifts the player
};

struct Row {
  const char* what;
  std::uint32_t level;
  Vector2D playerAt;
  // An ice block of the stage moved first: (near, to).
  std::optional<std::pair<Vector2D, Vector2D>> moveIce;
  std::vector<int> keys;  // held from the first frame of the check
  Expect expect;
  // Frames held before the walking speed is measured: a few to get going,
  // more where the player must first rise out of where it stands.
  int gettingGoing = 4;
  // Set down in the air with the keys already held, as a jump comes down,
  // instead of standing first.
  bool landing = false;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }

class PlayerCorners : public GameTest::StagePlayTest, public ::testing::WithParamInterface<Row> {
protected:
  PlayerCorners() : StagePlayTest(GetParam().level) {}

  Brenlow::PlayerClass* Player() { return dynamic_cast<Brenlow::PlayerClass*>(Find(1, "player")); }
};

const Row kRows[] = {
    // 1-3, before the last puzzle: the foot stands on the block's top-left
    // corner, its centre just past the block's left face.
    {"walks on from a block's top-left corner", 3, {3670, -33}, std::nullopt, {Key::kD}, Expect::kWalkRight},
    {"walks back off a block's top-left corner", 3, {3670, -33}, std::nullopt, {Key::kA}, Expect::kWalkLeft},
    // 1-1's pit: an ice block 47 units from the pillar, the player (50
    // wide) between them.
    {"jumps out of a pit narrower than itself", 1, {2003, -150}, std::pair{Vector2D(1872, -180), Vector2D(1945, -200)},
     {Key::kW}, Expect::kRise},
    // Jumping out with A held, the player walks on over the ice once it is
    // above it; the floor and walls it touched in the pit do not hold it
    // in the air.
    {"walks out of a pit narrower than itself over the ice", 1, {2003, -150},
     std::pair{Vector2D(1872, -180), Vector2D(1945, -200)}, {Key::kW, Key::kA}, Expect::kWalkLeft, 14},
    // 1-1's crate 1, jumped onto from the left with D held: the foot comes
    // down on the very top-left corner and steps up over it.
    {"lands on a crate's top-left corner and walks on", 1, {1556, -20}, std::nullopt, {Key::kD}, Expect::kWalkRight, 8,
     true},
};

TEST_P(PlayerCorners, HeldKeysMoveThePlayerAtOnce) {
  const Row& row = GetParam();
  Brenlow::PlayerClass* player = Player();
  ASSERT_NE(player, nullptr);
  if (row.moveIce) {
    Halvex::GameObject* ice = nullptr;
    for (Halvex::GameObject* o : GameTest::Held(Layer(1))) {
      if (GameTest::Name(o) == "ice" && (o->GetPosition() - row.moveIce->first).Length() < 1.0f) ice = o;
    }
    ASSERT_NE(ice, nullptr);
    GameTest::PlaceWithoutSweep(*ice, row.moveIce->second);
  }
  GameTest::PlaceWithoutSweep(*player, row.playerAt);
  if (!row.landing) {
    // Settled where it was set down, standing.
    FramesUntil(60, [player] { return player->onGround != 0; });
    driver->Frames(10);
    ASSERT_EQ(player->onGround, 1) << "at " << player->GetPositionX() << "," << player->GetPositionY();
  }
  ASSERT_EQ(player->dead, 0);

  for (int key : row.keys) driver->Press(key);
  const Vector2D start = player->GetPosition();
  driver->Frames(row.gettingGoing);
  const Vector2D going = player->GetPosition();
  driver->Frames(4);
  const Vector2D after = player->GetPosition();
  for (int key : row.keys) driver->Release(key);
  switch (row.expect) {
    case Expect::kWalkRight:
      EXPECT_GE(after.x - going.x, 4 * kWalkPerFrame * 0.9f) << "from " << start.x << " to " << after.x;
      break;
    case Expect::kWalkLeft:
      EXPECT_LE(after.x - going.x, -4 * kWalkPerFrame * 0.9f) << "from " << start.x << " to " << after.x;
      break;
    case Expect::kRise:
      EXPECT_GT(after.y - start.y, 40.0f) << "from " << start.y << " to " << after.y;
      break;
  }
  EXPECT_EQ(player->dead, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayerCorners, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

}  // namespace

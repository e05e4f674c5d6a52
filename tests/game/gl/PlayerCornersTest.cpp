// The player at the corners of real stage geometry, where held keys once
// did nothing: a foot circle that stands on a block's top corner crosses
// the block's side face too, and a resting contact with that face held the
// player as if it stood beside the wall; wedged between an ice block and a
// pillar, the ice's inner lines (faces seen from inside the ice) pinned it
// to the floor so that it could not even jump; and the contacts it made in
// the pit, kept while it still touched anything, held it in the air above
// the pit once it had jumped; an ice block made over a player standing
// against a wall took its head for a circle come round the top's end and
// pressed it down to the floor, so that it could not even jump. Each row
// sets the player down where the fault showed, holds keys, and wants the
// player moving at its own speed within a few frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "game/brenlow_IceClass.h"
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

// An object of the stage's play layer moved before the player is set down:
// the one of that name near `near`, to `to`, or taken away without `to`.
struct Move {
  const char* name;
  Vector2D near;
  std::optional<Vector2D> to;
};

// A point of the window, y counted up from the bottom.
struct Pointer {
  int x, y;
};

struct Row {
  const char* what;
  std::uint32_t level;
  Vector2D playerAt;
  std::vector<Move> moves;
  std::vector<int> keys;  // held from the first frame of the check
  Expect expect;
  // Frames held before the walking speed is measured: a few to get going,
  // more where the player must first rise out of where it stands.
  int gettingGoing = 4;
  // Set down in the air with the keys already held, as a jump comes down,
  // instead of standing first.
  bool landing = false;
  // An ice block made where the combination point would make one, left to
  // fall and land before the player is set down.
  std::optional<Vector2D> newIce = std::nullopt;
  // Once the player stands, three blue balls shot at this point of the
  // window (y up), as a player does: at the floor just beside its foot, the
  // ice block they make forms over the player.
  std::optional<Pointer> blueShotsAt = std::nullopt;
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
    {"walks on from a block's top-left corner", 3, {3670, -33}, {}, {Key::kD}, Expect::kWalkRight},
    {"walks back off a block's top-left corner", 3, {3670, -33}, {}, {Key::kA}, Expect::kWalkLeft},
    // 1-1's pit: an ice block 47 units from the pillar, the player (50
    // wide) between them.
    {"jumps out of a pit narrower than itself", 1, {2003, -150}, {{"ice", {1872, -180}, Vector2D(1945, -200)}},
     {Key::kW}, Expect::kRise},
    // Jumping out with A held, the player walks on over the ice once it is
    // above it; the floor and walls it touched in the pit do not hold it
    // in the air.
    {"walks out of a pit narrower than itself over the ice", 1, {2003, -150},
     {{"ice", {1872, -180}, Vector2D(1945, -200)}}, {Key::kW, Key::kA}, Expect::kWalkLeft, 14},
    // 1-1's crate 1, jumped onto from the left with D held: the foot comes
    // down on the very top-left corner and steps up over it.
    {"lands on a crate's top-left corner and walks on", 1, {1556, -20}, {}, {Key::kD}, Expect::kWalkRight, 8,
     true},
    // 1-2's low platform: an ice block landed under its lower-left corner,
    // the player standing on the ice with its head against the platform's
    // left face just above the corner. The gap between the ice and the
    // platform is lower than the player, so D rightly stops at the face; A
    // walks away at once.
    {"walks away from under a low platform's corner on ice", 2, {2606, -105}, {}, {Key::kA},
     Expect::kWalkLeft, 4, false, Vector2D(2631, -150)},
    // 1-1's start wall: the player walked left against it and three blue
    // balls shot at the floor just right of it (window (575, 622)) made an
    // ice block whose left side overlaps the player, the top's left end
    // inside its head. Up it goes, and over the ice with D held.
    {"jumps out of an ice block made over it at the start wall", 1, {-357, -199}, {}, {Key::kW}, Expect::kRise, 4,
     false, std::nullopt, Pointer{575, 146}},
    {"walks out over an ice block made over it at the start wall", 1, {-357, -199}, {}, {Key::kW, Key::kD},
     Expect::kWalkRight, 14, false, std::nullopt, Pointer{575, 146}},
    // The same in 1-1's pit between crate 2, let down by melting the ice
    // under it, and the pillar: the player against the crate's right side.
    {"jumps out of an ice block made over it in the pit by crate 2", 1, {1913, -199},
     {{"ice", {1872, -180}, std::nullopt}, {"fall", {1813, 3}, Vector2D(1813, -151.8f)}}, {Key::kW}, Expect::kRise, 4,
     false, std::nullopt, Pointer{575, 146}},
    {"walks out over an ice block made over it in the pit by crate 2", 1, {1913, -199},
     {{"ice", {1872, -180}, std::nullopt}, {"fall", {1813, 3}, Vector2D(1813, -151.8f)}}, {Key::kW, Key::kD},
     Expect::kWalkRight, 14, false, std::nullopt, Pointer{575, 146}},
};

TEST_P(PlayerCorners, HeldKeysMoveThePlayerAtOnce) {
  const Row& row = GetParam();
  Brenlow::PlayerClass* player = Player();
  ASSERT_NE(player, nullptr);
  Core::SmartPtr<Brenlow::IceClass> newIce;
  if (row.newIce) {
    const auto* model = dynamic_cast<Brenlow::IceClass*>(Find(1, "ice"));
    ASSERT_NE(model, nullptr);
    newIce = AddCopyAt(*model, *row.newIce);
    FramesUntil(200, [&newIce] { return newIce->landed != 0; });
    ASSERT_EQ(newIce->landed, 1);
  }
  for (const Move& move : row.moves) {
    Halvex::GameObject* moved = nullptr;
    for (Halvex::GameObject* o : GameTest::Held(Layer(1))) {
      if (GameTest::Name(o) == move.name && (o->GetPosition() - move.near).Length() < 1.0f) moved = o;
    }
    ASSERT_NE(moved, nullptr) << move.name;
    if (move.to) {
      GameTest::PlaceWithoutSweep(*moved, *move.to);
    } else {
      moved->Destroy();
    }
  }
  GameTest::PlaceWithoutSweep(*player, row.playerAt);
  if (!row.landing) {
    // Settled where it was set down, standing.
    FramesUntil(60, [player] { return player->onGround != 0; });
    driver->Frames(10);
    ASSERT_EQ(player->onGround, 1) << "at " << player->GetPositionX() << "," << player->GetPositionY();
  }
  if (row.blueShotsAt) {
    auto countIce = [this] {
      int count = 0;
      for (Halvex::GameObject* o : GameTest::Held(Layer(1))) count += GameTest::Name(o) == "ice" ? 1 : 0;
      return count;
    };
    const int before = countIce();
    driver->PointerAt(row.blueShotsAt->x, row.blueShotsAt->y);
    driver->Press(Key::kDigit2);
    driver->Frame();
    driver->Release(Key::kDigit2);
    for (int shot = 0; shot < 3; ++shot) {
      driver->input.buttons |= PAL::kMouseLeft;
      driver->Frame();
      driver->input.buttons &= ~PAL::kMouseLeft;
      driver->Frames(29);
    }
    FramesUntil(60, [&] { return countIce() > before; });
    ASSERT_EQ(countIce(), before + 1) << "no ice block formed";
    driver->Frames(10);
    // Its side (42 from its centre) lies within the player (25 wide each
    // way).
    float nearest = 1e9f;
    for (Halvex::GameObject* o : GameTest::Held(Layer(1))) {
      if (GameTest::Name(o) == "ice") nearest = std::min(nearest, std::abs(o->GetPositionX() - player->GetPositionX()));
    }
    ASSERT_LT(nearest, 42.0f + 25.0f);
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

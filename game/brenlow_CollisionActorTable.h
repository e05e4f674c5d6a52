#pragma once
// The game's collision actors as data: the compiled-in table (its notation
// is described beside it), its parsed form and the one builder that turns an
// entry into a Collision2D::CollisionActor.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Collision2D {
class CollisionActor;
}

namespace Brenlow {

inline constexpr int kCollisionActorCount = 52;

extern const char* const kCollisionActorTable;

struct SegmentSpec {
  float ax = 0, ay = 0, bx = 0, by = 0;
  std::uint32_t userId = 0;
};

struct CircleSpec {
  float x = 0, y = 0, radius = 0;
  std::uint32_t userId = 0;
};

struct FrameSpec {
  // top, left, right, bottom; y upwards, so top > bottom.
  float top = 0, left = 0, right = 0, bottom = 0;
  std::vector<SegmentSpec> segments;
  std::vector<CircleSpec> circles;
};

struct ActorSpec {
  int index = -1;
  std::vector<std::string> pictures;         // one per animation
  std::vector<std::vector<FrameSpec>> animations;
};

struct ActorTable {
  std::vector<ActorSpec> actors;
  std::string error;  // empty when the whole text parsed; else "line N: why"
};

// Parses text in the table's notation. Checks what a slip in the table
// would break: actors numbered 0, 1, 2 ... in order, one picture per
// animation, every frame named at most once, every frame of a per-frame
// rectangle actor given its rectangle, and nothing but numbers where numbers
// belong.
ActorTable ParseCollisionActorTable(std::string_view text);

// The compiled-in table, parsed once. A table that does not parse is a
// build fault: the program reports it and ends.
const std::vector<ActorSpec>& GetCollisionActorSpecs();

// A new actor with every rectangle and shape of the entry, all added with
// the mirror variants on, in the entry's order.
Collision2D::CollisionActor* BuildCollisionActor(const ActorSpec& spec);

// Deletes an actor built by BuildCollisionActor with its animations and
// frames (the game's own release does the same for its list).
void DeleteCollisionActor(Collision2D::CollisionActor* actor);

}  // namespace Brenlow

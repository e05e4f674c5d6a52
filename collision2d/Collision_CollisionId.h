#pragma once
// Collision ids: layer index << 24 | Z << 16 | code, where the code is the
// kind's base plus the object's slot. Codes are read as half-open ranges
// starting at each base; slot 0 is never used, so a code equal to a base
// names nothing.

#include <cstdint>

namespace Collision2D {

// Kind codes of MainCollisionObject.
enum CollisionKind : std::int32_t {
  kKindUnset = -1,
  kKindDynamicObject = 0,
  kKindStaticCircle = 2,
  kKindStaticLineSegment = 3,
  kKindTileMap = 6,
};

inline constexpr std::uint32_t kStaticCircleBase = 535;
inline constexpr std::uint32_t kStaticLineSegmentBase = 3535;
inline constexpr std::uint32_t kReservedBase4 = 6535;
inline constexpr std::uint32_t kReservedBase5 = 7535;
inline constexpr std::uint32_t kTileMapBase = 8535;
inline constexpr std::uint32_t kDynamicObjectBase = 9535;

// The code is not masked: a code above 16 bits spills into the Z byte.
inline constexpr std::uint32_t MakeCollisionId(std::uint32_t code, std::uint8_t layer, std::uint8_t z) {
  return static_cast<std::uint32_t>(layer) << 24 | static_cast<std::uint32_t>(z) << 16 | code;
}

inline void SplitCollisionId(std::uint32_t id, std::uint32_t& code, std::uint8_t& layer, std::uint8_t& z) {
  code = id & 0xFFFFu;
  z = static_cast<std::uint8_t>((id >> 16) & 0xFFu);
  layer = static_cast<std::uint8_t>(id >> 24);
}

// Which kind a code names and the slot within it; false for codes that
// name nothing (below the first base, the reserved ranges, or a base itself).
bool ResolveCollisionCode(std::uint32_t code, CollisionKind& kind, std::uint32_t& slot);

}  // namespace Collision2D

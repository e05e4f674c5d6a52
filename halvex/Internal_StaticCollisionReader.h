#pragma once
// Reader of the static collision text file of a layer: a label word and a
// count of line segments, the segment records, a label word and a count of
// circles, the circle records. Records are
//   x0 s y0 s x1 s y1 s z s userId      (segment)
//   cx s cy s r s z s userId            (circle)
// where every s is one non-whitespace character of any kind, and spaces,
// tabs and line ends may stand before every item.
//
// The reader stops at the first item it cannot read, never acts on a count
// it did not read, refuses counts beyond kMaxRecords and shapes whose
// numbers are not finite, and hands over each complete record as it goes.

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "math/Math_Vector2D.h"

namespace Halvex::Internal {

struct StaticCollisionSink {
  std::function<void(const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z, std::uint32_t userId)> segment;
  std::function<void(const Math::Vector2D& centre, float radius, std::uint8_t z, std::uint32_t userId)> circle;
};

struct StaticCollisionReport {
  bool complete = false;  // every announced record was read
  std::uint32_t segments = 0;
  std::uint32_t circles = 0;
  std::string error;  // empty when complete
};

// More than any collision layer holds (its id ranges give 2,999 statics of
// each kind); the announced counts are capped here before any loop runs.
inline constexpr std::int64_t kMaxStaticRecords = 1 << 20;

// The collision group byte of a z value: truncated toward zero through a
// 64-bit integer, low eight bits kept (2.7 -> 2, 300 -> 44, -1 -> 255). Not
// finite or beyond the 64-bit range gives 0.
std::uint8_t StaticZByte(double z);

StaticCollisionReport ReadStaticCollision(std::istream& in, const StaticCollisionSink& sink);

}  // namespace Halvex::Internal

#pragma once
// Float to integer truncation with the x86 answer for values C++ leaves
// undefined: NaN and anything outside the i32 range become INT32_MIN. Every
// clamp that follows a truncation (grid cells, tile indices, Z bytes) relies
// on that answer, so all such conversions in the library go through here.

#include <cmath>
#include <cstdint>
#include <limits>

namespace Collision2D {

inline std::int32_t TruncateToInt(float value) {
  // 2^31 is exactly representable as a float; -2^31 is the smallest i32.
  if (!(value > -2147483904.0f && value < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace Collision2D

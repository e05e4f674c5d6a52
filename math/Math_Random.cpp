#include "math/Math_Random.h"

#include <cstdint>
#include <cstdlib>

#include "core/Core_Random.h"

namespace Math {

namespace {

float NextFraction() { return static_cast<float>(Core::Rand() / static_cast<double>(Core::kRandMax)); }

}  // namespace

int RandomInt(int n) {
  const float t = NextFraction();
  // Magnitudes up to 2^31 (n = INT_MIN) and the float rounding of large |n|
  // are handled in 64 bits, then kept within |n|, so no int overflows.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(n));
  const float v = t * static_cast<float>(magnitude);
  std::int64_t i = static_cast<std::int64_t>(v);
  if (v - static_cast<float>(i) > 0.5f) ++i;
  if (i > magnitude) i = magnitude;
  return static_cast<int>(n < 0 ? -i : i);
}

float RandomFloat(float min, float max) {
  const float t = NextFraction();
  return min + t * (max - min);
}

Vector2D RandomVector2D(const Vector2D& a, const Vector2D& b) {
  const float t = NextFraction();
  return a + (b - a) * t;
}

Color RandomColor(const Color& a, const Color& b) {
  const float t = NextFraction();
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace Math

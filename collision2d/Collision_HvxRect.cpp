/*
 * Computes with rectangles stored as four edges: overlap test, common part, enclosing box and
 * placement by angle and position. Intersect and Union work out each side from the same side of
 * both inputs, so out may be one of them. Loading assigns the sides only after all four were read.
 */
#include "collision2d/Collision_HvxRect.h"

#include <algorithm>
#include <cmath>

#include "collision2d/Internal_Numeric.h"
#include "core/Core_File.h"

namespace Collision2D {

void HvxRect::Save(Core::File& file) const {
  Core::WriteF32(file, top);
  Core::WriteF32(file, left);
  Core::WriteF32(file, right);
  Core::WriteF32(file, bottom);
}

bool HvxRect::Load(Core::File& file) {
  const float t = Core::ReadF32(file);
  const float l = Core::ReadF32(file);
  const float r = Core::ReadF32(file);
  const float b = Core::ReadF32(file);
  if (file.Failed()) return false;
  top = t;
  left = l;
  right = r;
  bottom = b;
  return true;
}

namespace {

bool IntervalsOverlap(float aLow, float aHigh, float bLow, float bHigh) {
  // Either an end of b lies within a, or b covers a whole. With a as 0..10, b as 10..20 passes by
  // its low end and b as -5..15 by the last test.
  return (bHigh >= aLow && bHigh <= aHigh) || (bLow >= aLow && bLow <= aHigh) ||
         (bLow <= aLow && aHigh <= bHigh);
}

}  // namespace

bool Overlaps(const HvxRect& a, const HvxRect& b) {
  return IntervalsOverlap(a.left, a.right, b.left, b.right) &&
         IntervalsOverlap(a.bottom, a.top, b.bottom, b.top);
}

bool Intersect(const HvxRect& a, const HvxRect& b, HvxRect& out) {
  out.top = std::min(a.top, b.top);
  out.bottom = std::max(a.bottom, b.bottom);
  out.left = std::max(a.left, b.left);
  out.right = std::min(a.right, b.right);
  const float width = out.right - out.left;
  const float height = out.top - out.bottom;
  // Fractions are cut off: a right edge of 10 against a left edge of 9.5 leaves 0.5, which becomes
  // 0, so this returns false although Overlaps is true.
  return TruncateToInt(width) >= 1 && TruncateToInt(height) >= 1;
}

void Union(const HvxRect& a, const HvxRect& b, HvxRect& out) {
  out.top = std::max(a.top, b.top);
  out.bottom = std::min(a.bottom, b.bottom);
  out.left = std::min(a.left, b.left);
  out.right = std::max(a.right, b.right);
}

void TransformRectangle(const HvxRect& in, HvxRect& out, const Math::Vector2D& position, float angle) {
  if (angle == 0.0f || angle == 360.0f) {
    out.top = in.top;
    out.left = in.left;
    out.right = in.right;
    out.bottom = in.bottom;
  } else {
    // Sine and cosine are taken in single precision, like every other step
    // of the rectangle placement.
    const float radians = angle * 0.01745329238f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // The corners are copied before out is written, so in and out may be the same rectangle. A box
    // from (0,0) to (4,2) turned by 90 degrees ends up spanning x -2..0 and y 0..4.
    const float xs[4] = {in.right, in.left, in.left, in.right};
    const float ys[4] = {in.top, in.top, in.bottom, in.bottom};
    float minX = 99999.0f, minY = 99999.0f, maxX = -99999.0f, maxY = -99999.0f;
    for (int i = 0; i < 4; ++i) {
      const float x = xs[i] * c - ys[i] * s;
      const float y = xs[i] * s + ys[i] * c;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
    out.top = maxY;
    out.left = minX;
    out.right = maxX;
    out.bottom = minY;
  }
  out.left += position.x;
  out.right += position.x;
  out.top += position.y;
  out.bottom += position.y;
}

}  // namespace Collision2D

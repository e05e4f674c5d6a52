#pragma once
// Axis-aligned rectangle of the collision library (y grows upwards, so a
// well-formed rectangle has top >= bottom and right >= left), with its
// overlap, intersection, union and rotate-then-translate operations.

#include "collision2d/Collision_ScriptSlots.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class HvxRect : public ScriptSlots {
public:
  HvxRect() = default;
  HvxRect(float topValue, float leftValue, float rightValue, float bottomValue)
      : top(topValue), left(leftValue), right(rightValue), bottom(bottomValue) {}
  HvxRect(const HvxRect&) = default;
  HvxRect& operator=(const HvxRect&) = default;
  virtual ~HvxRect() = default;

  // top, left, right, bottom: 16 bytes.
  void Save(Core::File& file) const;
  // Leaves the rectangle unchanged when the stream runs short.
  bool Load(Core::File& file);

  bool operator==(const HvxRect& o) const {
    return top == o.top && left == o.left && right == o.right && bottom == o.bottom;
  }

  // Zero until assigned, so an unassigned rectangle never holds garbage.
  float top = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// Closed intervals on both axes: rectangles that only touch overlap.
bool Overlaps(const HvxRect& a, const HvxRect& b);
// Always writes the common part to out; true only when it is at least one
// whole unit wide and one whole unit high.
bool Intersect(const HvxRect& a, const HvxRect& b, HvxRect& out);
void Union(const HvxRect& a, const HvxRect& b, HvxRect& out);
// Bounding rectangle of in rotated about the origin by angle degrees
// (counter-clockwise), then moved by position. Exactly 0 and 360 degrees
// skip the rotation; corners beyond +-99999 do not register.
void TransformRectangle(const HvxRect& in, HvxRect& out, const Math::Vector2D& position, float angle);

}  // namespace Collision2D

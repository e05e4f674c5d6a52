#include "math/Math_Circle2D.h"

#include <cmath>

#include "core/Core_File.h"
#include "math/Math_LineSegment2D.h"

namespace Math {

Classification Circle2D::ClassifyToCircle(const Circle2D& other, Vector2D points[2]) const {
  const float r1 = radius;
  const float r2 = other.radius;
  const Vector2D v = other.center - center;
  const float q = v.x * v.x + v.y * v.y;
  const float dist = std::sqrt(q);

  if (dist + r2 < r1) return CONTAINS;
  if (r1 + dist < r2) return INSIDE;
  if (center == other.center && r1 == r2) return COINCIDENT;

  // Distance from this centre, along the centre line, to the chord through
  // the common points. Centres too close for their distance to be a float
  // (distinct, yet q underflows to 0) would divide by zero: such circles
  // touch at this centre.
  auto chordDistance = [&]() { return dist > 0.0f ? (r1 * r1 - r2 * r2 + q) / (2.0f * dist) : 0.0f; };
  auto unitAlong = [&]() {
    Vector2D u = v;
    u.Normalize();
    return u;
  };

  const float difference = r1 - r2;
  if (q == difference * difference) {
    points[0] = center + unitAlong() * chordDistance();
    return INTERNALLY_TANGENT;
  }
  const float sum = r1 + r2;
  const float sumSquared = sum * sum;
  if (sumSquared < q) return OUTSIDE;
  if (q == sumSquared) {
    points[0] = center + unitAlong() * chordDistance();
    return EXTERNALLY_TANGENT;
  }

  const float m = chordDistance();
  // Nearly touching circles can round r1^2 - m^2 below zero; they meet at
  // the chord's foot rather than at NaN.
  float halfChordSquared = r1 * r1 - m * m;
  if (halfChordSquared < 0.0f) halfChordSquared = 0.0f;
  const float h = std::sqrt(halfChordSquared);
  Vector2D n(-v.y, v.x);
  n.Normalize();
  const Vector2D foot = center + unitAlong() * m;
  points[0] = foot + n * h;
  points[1] = foot - n * h;
  return TWO_INTERSECTIONS;
}

Classification Circle2D::ClassifyToLineSegment(const LineSegment2D& segment, Vector2D points[2]) const {
  return segment.ClassifyToCircle(*this, points);
}

void Circle2D::Save(Core::File& file) const {
  center.Save(file);
  Core::WriteF32(file, radius);
}

void Circle2D::Load(Core::File& file) {
  Vector2D readCenter = center;
  readCenter.Load(file);
  const float readRadius = Core::ReadF32(file);
  if (file.Failed()) return;
  center = readCenter;
  radius = readRadius;
}

}  // namespace Math

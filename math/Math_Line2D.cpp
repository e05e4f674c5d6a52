/*
 * Tests an infinite line against another line, a ray and a circle, and compares directions by
 * angle. The crossing tests solve for parameters along the two carriers, and PointAt turns a
 * parameter back into a point. Output points are written only when one was found, so the result
 * must be looked at first.
 */
#include "math/Math_Line2D.h"

#include <cmath>

#include "math/Internal_Shape2D.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Ray2D.h"

namespace Math {

using namespace Internal;

Classification Line2D::ClassifyToLine(const Line2D& other, Vector2D& intersection) const {
  const Crossing x = CrossCarriers(point, direction, other.point, other.direction);
  // The cross product is zero only when the other line's point lies on this one. The comparison is
  // exact: with direction (1, 0), an offset of (3, 0) is COINCIDENT and (3, 2) is PARALLEL.
  if (x.parallel) return Cross(other.point - point, direction) == 0.0f ? COINCIDENT : PARALLEL;
  intersection = PointAt(point, direction, x.s1);
  return INTERSECTING;
}

Classification Line2D::ClassifyToRay(const Ray2D& ray, Vector2D& intersection) const {
  const Crossing x = CrossCarriers(point, direction, ray.origin, ray.direction);
  if (x.parallel) return Cross(ray.origin - point, direction) == 0.0f ? COINCIDENT : PARALLEL;
  // Only the ray has an end, so only its own parameter is checked; a negative one lies behind the
  // origin.
  if (x.s2 >= 0.0f) {
    intersection = PointAt(ray.origin, ray.direction, x.s2);
    return INTERSECTING;
  }
  return NOT_INTERSECTING;
}

Classification Line2D::ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const {
  const CircleRoots q = SolveCircle(point, direction, circle.center, circle.radius);
  if (q.discriminant < 0.0f) return NOT_INTERSECTING;
  if (q.discriminant > 0.0f) {
    const float root = std::sqrt(q.discriminant);
    points[0] = PointAt(point, direction, NearRoot(q, root));
    points[1] = PointAt(point, direction, FarRoot(q, root));
    return INTERSECTING;
  }
  if (q.discriminant == 0.0f) {
    points[0] = PointAt(point, direction, SingleRoot(q));
    return TANGENT;
  }
  // A NaN discriminant (non-finite input) meets nothing.
  return NOT_INTERSECTING;
}

bool Line2D::Tangent(const Circle2D& circle, Vector2D& touching) const {
  const CircleRoots q = SolveCircle(point, direction, circle.center, circle.radius);
  // A NaN discriminant passes both comparisons, which is why the parameter is checked as well
  // before the output is written.
  if (q.discriminant < -kEpsilon || q.discriminant > kEpsilon) return false;
  const float s0 = SingleRoot(q);
  if (std::isnan(s0)) return false;
  touching = PointAt(point, direction, s0);
  return true;
}

bool Line2D::Perpendicular(const Line2D& other) const { return NearZero(direction.Dot(other.direction)); }
bool Line2D::Parallel(const Line2D& other) const { return NearZero(Cross(direction, other.direction)); }


float Line2D::AngleBetween(const Line2D& other) const { return DegreesBetween(direction, other.direction); }
float Line2D::AngleBetween(const Ray2D& other) const { return DegreesBetween(direction, other.direction); }

}  // namespace Math

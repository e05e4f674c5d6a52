/*
 * Tests rays against rays and circles by solving for parameters along the infinite carriers, then
 * keeping only those that are not negative. Output arguments are written just for the result that
 * uses them, so callers must look at the returned classification first. Directions keep their
 * length, and the parameters are measured in units of it.
 */
#include "math/Math_Ray2D.h"

#include <cmath>

#include "math/Internal_Shape2D.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"

namespace Math {

using namespace Internal;


Classification Ray2D::ClassifyToRay(const Ray2D& other, Vector2D& point, LineSegment2D& segment, Ray2D& ray) const {
  const Vector2D& o1 = origin;
  const Vector2D& o2 = other.origin;
  const Crossing x = CrossCarriers(o1, direction, o2, other.direction);
  if (!x.parallel) {
    if (x.s1 >= 0.0f && x.s2 >= 0.0f) {
      point = PointAt(o1, direction, x.s1);
      return INTERSECTING;
    }
    return NOT_INTERSECTING;
  }
  // An exact test: parallel rays with even a tiny offset between their carriers are PARALLEL, not
  // collinear.
  if (Cross(o2 - o1, direction) != 0.0f) return PARALLEL;

  // Each parameter tells where one origin lies along the other ray, positive meaning ahead of its
  // start. With o1 at x = 0, o2 at x = 5 and both heading +x, tA is negative and tB positive, so
  // other starts further along and is the overlap.
  const float tA = AxisParameter(o1, o2, other.direction);
  const float tB = AxisParameter(o2, o1, direction);
  const bool sameWay = direction.Dot(other.direction) > 0.0f;
  // Neither origin lies ahead of the other ray, so they can share at most a common origin.
  if (tA <= 0.0f && tB <= 0.0f) {
    if (tA == 0.0f) {
      point = o1;
      return INTERSECTING;
    }
    if (tB == 0.0f) {
      point = o2;
      return INTERSECTING;
    }
    return COLLINEAR_APART;
  }
  if ((tA <= 0.0f && tB > 0.0f) || tA > 0.0f) {
    if (sameWay) {
      ray = (tA > 0.0f) ? *this : other;
      return SAME_DIRECTION_OVERLAP;
    }
    segment = LineSegment2D(o1, o2);
    return OPPOSITE_OVERLAP;
  }
  // A zero direction leaves NaN parameters that satisfy no case.
  return COLLINEAR_APART;
}

Classification Ray2D::ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const {
  const CircleRoots q = SolveCircle(origin, direction, circle.center, circle.radius);
  if (q.discriminant < 0.0f) return NOT_INTERSECTING;
  if (q.discriminant == 0.0f) {
    const float s0 = SingleRoot(q);
    // Written as a negated comparison so that a NaN is rejected too.
    if (!(s0 >= 0.0f)) return NOT_INTERSECTING;
    points[0] = PointAt(origin, direction, s0);
    return ONE_INTERSECTION;
  }
  const float root = std::sqrt(q.discriminant);
  const float s1 = NearRoot(q, root);
  const float s2 = FarRoot(q, root);
  if (s1 >= 0.0f) {
    points[0] = PointAt(origin, direction, s1);
    if (s2 >= 0.0f) {
      points[1] = PointAt(origin, direction, s2);
      return TWO_INTERSECTIONS;
    }
    return ONE_INTERSECTION;
  }
  // The near crossing lies behind the origin, so the ray starts inside the circle and only leaves
  // it. From (0, 0) along (1, 0), a circle at (1, 0) with radius 3 has crossings at -2 and 4, and
  // (4, 0) is reported.
  if (s2 >= 0.0f) {
    points[0] = PointAt(origin, direction, s2);
    return ONE_INTERSECTION;
  }
  return NOT_INTERSECTING;
}

bool Ray2D::Tangent(const Circle2D& circle, Vector2D& point) const {
  const CircleRoots q = SolveCircle(origin, direction, circle.center, circle.radius);
  // Accepts a small band around zero, whereas ClassifyToCircle wants exactly 0, so a ray accepted
  // here may be classified there as crossing twice or missing.
  if (q.discriminant < -kEpsilon || q.discriminant > kEpsilon) return false;
  const float s0 = SingleRoot(q);
  if (!(s0 >= 0.0f)) return false;
  point = PointAt(origin, direction, s0);
  return true;
}

bool Ray2D::Perpendicular(const Ray2D& other) const { return NearZero(direction.Dot(other.direction)); }
bool Ray2D::Parallel(const Ray2D& other) const { return NearZero(Cross(direction, other.direction)); }
float Ray2D::AngleBetween(const Ray2D& other) const { return DegreesBetween(direction, other.direction); }
float Ray2D::AngleBetween(const Line2D& other) const { return DegreesBetween(direction, other.direction); }

}  // namespace Math

/*
 * Tests a segment against segments, rays, lines and circles, and saves and loads its two ends. A
 * segment is handled as its first point plus a parameter times Direction(), so a hit counts only
 * when that parameter is in the unit range. Parallel carriers take a separate path: a cross
 * product tells apart carriers from shared ones, and positions along the shared one then give the
 * overlap. Outputs are written only for the results that use them.
 */
#include "math/Math_LineSegment2D.h"

#include <algorithm>
#include <cmath>

#include "core/Core_File.h"
#include "math/Internal_Shape2D.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_Ray2D.h"

namespace Math {

using namespace Internal;

namespace {

// Which end lies inside and which segment was measured along the other
// decide the overlap of two collinear segments that overlap partly.
LineSegment2D PartialOverlap(const LineSegment2D& a, const LineSegment2D& b, bool bAlongA, bool firstEndInside,
                             bool sameDirection) {
  const Vector2D& aA = a.points[0];
  const Vector2D& aB = a.points[1];
  const Vector2D& bA = b.points[0];
  const Vector2D& bB = b.points[1];
  // The overlap runs from the measured segment's inside end to the end of the other segment that
  // it passes on its way out. With the first end inside, that is the other's second end when the
  // directions agree and its first end when they oppose; with the second end inside, the choice is
  // reversed.
  if (bAlongA) {
    if (firstEndInside) return sameDirection ? LineSegment2D(bA, aB) : LineSegment2D(bA, aA);
    return sameDirection ? LineSegment2D(bB, aA) : LineSegment2D(bB, aB);
  }
  if (firstEndInside) return sameDirection ? LineSegment2D(aA, bB) : LineSegment2D(aA, bA);
  return sameDirection ? LineSegment2D(aB, bA) : LineSegment2D(aB, bB);
}

// The collinear part shared by both segment tests; overlap may be null.
Classification ClassifyCollinear(const LineSegment2D& a, const LineSegment2D& b, LineSegment2D* overlap) {
  const Vector2D da = a.Direction();
  const Vector2D db = b.Direction();
  // The shorter segment is measured along the longer, so a contained segment shows both ends in
  // range. Measured the other way round, neither end need be in range and the pair would look
  // apart. On equal lengths a is measured along b.
  const bool bAlongA = db.Length() < da.Length();
  const LineSegment2D& measured = bAlongA ? b : a;
  const LineSegment2D& along = bAlongA ? a : b;
  const Vector2D alongDirection = bAlongA ? da : db;
  const float t0 = AxisParameter(measured.points[0], along.points[0], alongDirection);
  const float t1 = AxisParameter(measured.points[1], along.points[0], alongDirection);
  const bool in0 = InUnitRange(t0);
  const bool in1 = InUnitRange(t1);

  if (in0 && in1) {
    if (overlap) *overlap = measured;
    return COINCIDENT;
  }
  // One end is inside. For a from (0, 0) to (4, 0) and b from (3, 0) to (6, 0), b is the shorter;
  // its ends fall at 0.75 and 1.5, and the overlap is (3, 0) to (4, 0).
  if (in0 != in1) {
    const float dot = da.Dot(db);
    // A zero dot product gives neither the same nor the opposite direction, so there is no end to
    // choose.
    if (dot == 0.0f) return COLLINEAR_APART;
    if (overlap) *overlap = PartialOverlap(a, b, bAlongA, in0, dot > 0.0f);
    return COINCIDENT;
  }
  return COLLINEAR_APART;
}

}  // namespace

// INTERSECTING fills point and COINCIDENT fills overlap; the other results leave both untouched.
Classification LineSegment2D::ClassifyToLineSegment(const LineSegment2D& other, Vector2D& point,
                                                    LineSegment2D& overlap) const {
  const Vector2D da = Direction();
  const Crossing x = CrossCarriers(points[0], da, other.points[0], other.Direction());
  if (!x.parallel) {
    if (InUnitRange(x.s1) && InUnitRange(x.s2)) {
      point = PointAt(points[0], da, x.s1);
      return INTERSECTING;
    }
    return NOT_INTERSECTING;
  }
  const Vector2D w = other.points[0] - points[0];
  // The cross product is the carriers' distance times this segment's length, so the same limit is
  // stricter for longer segments: at length 10 it admits a distance of 0.1.
  if (std::fabs(Cross(w, da)) > 1.0f) return PARALLEL;
  return ClassifyCollinear(*this, other, &overlap);
}

Classification ClassifyLineSegments(const LineSegment2D& a, const LineSegment2D& b) {
  const Vector2D da = a.Direction();
  const Crossing x = CrossCarriers(a.points[0], da, b.points[0], b.Direction());
  if (!x.parallel) return (InUnitRange(x.s1) && InUnitRange(x.s2)) ? INTERSECTING : NOT_INTERSECTING;
  // This comparison is exact, without the tolerance of ClassifyToLineSegment, so the two can
  // answer differently for a nearly collinear pair.
  if (Cross(b.points[0] - a.points[0], da) != 0.0f) return PARALLEL;
  return ClassifyCollinear(a, b, nullptr);
}

Classification LineSegment2D::ClassifyToRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const {
  const Vector2D& a = points[0];
  const Vector2D& b = points[1];
  const Vector2D d = Direction();
  const Vector2D& o = ray.origin;
  const Crossing x = CrossCarriers(a, d, o, ray.direction);
  if (!x.parallel) {
    if (InUnitRange(x.s1) && x.s2 >= 0.0f) {
      point = PointAt(a, d, x.s1);
      return INTERSECTING;
    }
    return NOT_INTERSECTING;
  }
  if (Cross(o - a, d) != 0.0f) return PARALLEL;

  // On a shared carrier only the signs matter: positive is ahead of the ray's origin, negative
  // behind it. With origin (0, 0), direction (2, 0) and ends (4, 0) and (-2, 0), the parameters
  // are 2 and -1, so the overlap is (4, 0) to the origin.
  const float tA = AxisParameter(a, o, ray.direction);
  const float tB = AxisParameter(b, o, ray.direction);
  if (tA > 0.0f && tB >= 0.0f) {
    overlap = LineSegment2D(a, b);
    return COINCIDENT;
  }
  if (tA > 0.0f && tB < 0.0f) {
    overlap = LineSegment2D(a, o);
    return COINCIDENT;
  }
  if (tA <= 0.0f && tB > 0.0f) {
    overlap = LineSegment2D(b, o);
    return COINCIDENT;
  }
  // The segment touches the ray only at its origin, so the answer is a single point and overlap
  // stays as it was.
  if (tA == 0.0f && tB <= 0.0f) {
    point = a;
    return INTERSECTING;
  }
  if (tA < 0.0f && tB == 0.0f) {
    point = b;
    return INTERSECTING;
  }
  return COLLINEAR_APART;
}

Classification LineSegment2D::ClassifyToLine(const Line2D& line, Vector2D& point) const {
  const Vector2D d = Direction();
  const Crossing x = CrossCarriers(points[0], d, line.point, line.direction);
  if (x.parallel) return Cross(line.point - points[0], d) == 0.0f ? COINCIDENT : PARALLEL;
  // The line has no ends, so its own parameter is not checked.
  if (InUnitRange(x.s1)) {
    point = PointAt(points[0], d, x.s1);
    return INTERSECTING;
  }
  return NOT_INTERSECTING;
}

Classification LineSegment2D::ClassifyToCircle(const Circle2D& circle, Vector2D out[2]) const {
  const Vector2D& a = points[0];
  const Vector2D d = Direction();
  const CircleRoots q = SolveCircle(a, d, circle.center, circle.radius);
  if (q.discriminant < 0.0f) return NOT_INTERSECTING;
  if (q.discriminant == 0.0f) {
    const float s0 = SingleRoot(q);
    if (!InUnitRange(s0)) return NOT_INTERSECTING;
    out[0] = PointAt(a, d, s0);
    return TANGENT;
  }
  const float root = std::sqrt(q.discriminant);
  const float s1 = NearRoot(q, root);
  const float s2 = FarRoot(q, root);
  // A segment that starts inside the circle has its first root behind it. From (0, 0) to (4, 0)
  // with radius 2 around (0, 0), the roots are -0.5 and 0.5, so out[0] is (2, 0). A segment wholly
  // inside has neither root in range and gives NOT_INTERSECTING.
  if (InUnitRange(s1)) {
    out[0] = PointAt(a, d, s1);
    if (InUnitRange(s2)) {
      out[1] = PointAt(a, d, s2);
      return TWO_INTERSECTIONS;
    }
    return ONE_INTERSECTION;
  }
  if (InUnitRange(s2)) {
    out[0] = PointAt(a, d, s2);
    return ONE_INTERSECTION;
  }
  return NOT_INTERSECTING;
}

bool LineSegment2D::Tangent(const Circle2D& circle, Vector2D& point) const {
  const Vector2D d = Direction();
  const CircleRoots q = SolveCircle(points[0], d, circle.center, circle.radius);
  // Tangency is accepted within kEpsilon here, while ClassifyToCircle needs a discriminant of
  // exactly zero.
  if (q.discriminant < -kEpsilon) return false;
  if (q.discriminant > kEpsilon) return false;
  const float s0 = SingleRoot(q);
  if (!InUnitRange(s0)) return false;
  point = PointAt(points[0], d, s0);
  return true;
}

bool LineSegment2D::Perpendicular(const LineSegment2D& other) const {
  return NearZero(Direction().Dot(other.Direction()));
}

bool LineSegment2D::Parallel(const LineSegment2D& other) const { return NearZero(Cross(Direction(), other.Direction())); }

bool LineSegment2D::Alligned(const LineSegment2D& other) const {
  // Parallel allows a small tolerance, but the offset between the first points must give exactly
  // zero.
  return Parallel(other) && Cross(other.points[0] - points[0], Direction()) == 0.0f;
}

// The result is in radians, from 0 to pi, unlike the degrees of Line2D::AngleBetween.
float LineSegment2D::AngleBetween(const LineSegment2D& other) const {
  Vector2D u = Direction();
  Vector2D v = other.Direction();
  u.Normalize();
  v.Normalize();
  // Rounding can push the quotient just past 1, where acos has no answer.
  const float cosine = std::clamp(u.Dot(v) / (u.Length() * v.Length()), -1.0f, 1.0f);
  return std::acos(cosine);
}

void LineSegment2D::Save(Core::File& file) const {
  points[0].Save(file);
  points[1].Save(file);
}

void LineSegment2D::Load(Core::File& file) {
  // Both ends are read before the check, so a failure in the second cannot leave a new first end
  // joined to an old second one.
  Vector2D read[2] = {points[0], points[1]};
  read[0].Load(file);
  read[1].Load(file);
  if (file.Failed()) return;
  points[0] = read[0];
  points[1] = read[1];
}

}  // namespace Math

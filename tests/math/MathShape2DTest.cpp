/*
 * Checks how segments, rays, lines and circles classify against one another, and what they write
 * for the caller. The table tests run rows of two shapes with an expected code and expected
 * outputs; the outputs are filled with kUnset before a call, so a write that the code does not
 * announce is caught. The returned code tells the caller which output holds a result, and the rest
 * must keep their old contents. Further tests cover tangency, angles, direction relations and
 * default values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"
#include "tests/math/MathTestSupport.h"

namespace {

using Math::Circle2D;
using Math::Classification;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;
using MathTest::ExpectNear;

// No row expects (-99, -99) as a real result, so an output that still holds it counts as not
// written.
const Vector2D kUnset(-99.0f, -99.0f);
const LineSegment2D kUnsetSegment(kUnset, kUnset);

LineSegment2D Seg(float ax, float ay, float bx, float by) { return LineSegment2D(Vector2D(ax, ay), Vector2D(bx, by)); }

// Checks the code and that the outputs were written exactly when the code
// says so.
struct SegmentCase {
  LineSegment2D a;
  LineSegment2D b;
  Classification expected;
  Vector2D point;         // for INTERSECTING
  LineSegment2D overlap;  // for COINCIDENT
};

// Any code but INTERSECTING demands an untouched point, and any but COINCIDENT an untouched
// overlap. Rows can therefore leave the fields that do not apply empty.
void ExpectOutputs(Classification code, const SegmentCase& c, const Vector2D& point, const LineSegment2D& overlap) {
  EXPECT_EQ(code, c.expected);
  EXPECT_EQ(point, code == Math::INTERSECTING ? c.point : kUnset);
  const LineSegment2D& expectedOverlap = code == Math::COINCIDENT ? c.overlap : kUnsetSegment;
  EXPECT_EQ(overlap.points[0], expectedOverlap.points[0]);
  EXPECT_EQ(overlap.points[1], expectedOverlap.points[1]);
}

TEST(LineSegment2D, ClassifyToLineSegment) {
  // A horizontal segment of length 10 keeps the cross products easy to follow: the offset of the
  // other segment times 10.
  const LineSegment2D ten = Seg(0, 0, 10, 0);
  // The tolerance applies to the cross product and not to a distance: beside length 10 an offset
  // of 0.5 gives 5 and is PARALLEL, while 0.05 gives 0.5 and counts as the same carrier. A partial
  // overlap starts at the end of the shorter segment that lies inside the longer one and stops at
  // the longer one's end: 12 to 8 against 0 to 10 gives 8 to 10, and -2 to 2 gives 2 to 0.
  const SegmentCase cases[] = {
      {Seg(0, 0, 4, 4), Seg(0, 4, 4, 0), Math::INTERSECTING, {2, 2}, {}},
      {Seg(0, 0, 4, 0), Seg(4, -2, 4, 2), Math::INTERSECTING, {4, 0}, {}},  // at this segment's end
      {Seg(0, 0, 4, 0), Seg(0, 0, 0, 4), Math::INTERSECTING, {0, 0}, {}},   // at both starts
      {Seg(0, 0, 1, 0), Seg(2, -1, 2, 1), Math::NOT_INTERSECTING, {}, {}},
      {ten, Seg(0, 0.5f, 10, 0.5f), Math::PARALLEL, {}, {}},                 // |w x d| = 5
      {ten, Seg(0, 0.05f, 10, 0.05f), Math::COINCIDENT, {}, ten},           // |w x d| = 0.5: one carrier
      {ten, Seg(2, 0, 4, 0), Math::COINCIDENT, {}, Seg(2, 0, 4, 0)},
      {ten, Seg(12, 0, 14, 0), Math::COLLINEAR_APART, {}, {}},
      {Seg(0, 0, 0, 10), Seg(0, 8, 0, 12), Math::COINCIDENT, {}, Seg(0, 8, 0, 10)},  // measured on y
      // Partial overlaps: the shorter measured along the longer, every row of
      // the inside-end / direction table.
      {ten, Seg(8, 0, 12, 0), Math::COINCIDENT, {}, Seg(8, 0, 10, 0)},
      {ten, Seg(2, 0, -2, 0), Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {ten, Seg(-2, 0, 2, 0), Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {ten, Seg(12, 0, 8, 0), Math::COINCIDENT, {}, Seg(8, 0, 10, 0)},
      {Seg(8, 0, 12, 0), ten, Math::COINCIDENT, {}, Seg(8, 0, 10, 0)},
      {Seg(2, 0, -2, 0), ten, Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {Seg(-2, 0, 2, 0), ten, Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {Seg(12, 0, 8, 0), ten, Math::COINCIDENT, {}, Seg(8, 0, 10, 0)},
      // Equal lengths measure this segment along the other.
      {Seg(5, 0, 15, 0), ten, Math::COINCIDENT, {}, Seg(5, 0, 10, 0)},
      // End to end: a zero-length overlap at the shared point.
      {ten, Seg(10, 0, 14, 0), Math::COINCIDENT, {}, Seg(10, 0, 10, 0)},
      // A point-like segment on the other's carrier.
      {ten, Seg(3, 0, 3, 0), Math::COINCIDENT, {}, Seg(3, 0, 3, 0)},
      {ten, Seg(11, 0, 11, 0), Math::COLLINEAR_APART, {}, {}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    // Both outputs are made afresh for each row, or a result from an earlier row would look like a
    // write by this one.
    Vector2D point = kUnset;
    LineSegment2D overlap = kUnsetSegment;
    ExpectOutputs(c.a.ClassifyToLineSegment(c.b, point, overlap), c, point, overlap);
  }
}

TEST(LineSegment2D, ClassifyLineSegmentsNeedsAnExactCarrier) {
  const LineSegment2D ten = Seg(0, 0, 10, 0);
  struct Case {
    LineSegment2D b;
    Classification expected;
  };
  const Case cases[] = {
      {Seg(5, -1, 5, 1), Math::INTERSECTING},   {Seg(11, -1, 11, 1), Math::NOT_INTERSECTING},
      {Seg(0, 0.05f, 10, 0.05f), Math::PARALLEL}, {Seg(2, 0, 4, 0), Math::COINCIDENT},
      {Seg(8, 0, 12, 0), Math::COINCIDENT},     {Seg(12, 0, 14, 0), Math::COLLINEAR_APART},
  };
  for (const Case& c : cases) EXPECT_EQ(Math::ClassifyLineSegments(ten, c.b), c.expected) << c.b.points[0].y;
}

TEST(LineSegment2D, ClassifyToRay) {
  const Vector2D x(1, 0);
  struct Case {
    LineSegment2D s;
    Ray2D ray;
    Classification expected;
    Vector2D point;
    LineSegment2D overlap;
  };
  // A shared part that shrinks to the ray's origin is INTERSECTING with a point, as for 0 to -3,
  // whereas two segments that meet end to end give COINCIDENT with a zero-length overlap. A
  // segment wholly on the ray comes back in its own direction, so 2 to 0 stays 2 to 0; one that is
  // cut starts at its end on the ray and stops at the origin, so -3 to 2 becomes 2 to 0.
  const Case cases[] = {
      {Seg(0, -2, 0, 2), Ray2D({-5, 0}, x), Math::INTERSECTING, {0, 0}, {}},
      {Seg(0, -2, 0, 2), Ray2D({5, 0}, x), Math::NOT_INTERSECTING, {}, {}},  // behind the origin
      {Seg(0, 1, 10, 1), Ray2D({0, 0}, x), Math::PARALLEL, {}, {}},
      {Seg(2, 0, 5, 0), Ray2D({0, 0}, x), Math::COINCIDENT, {}, Seg(2, 0, 5, 0)},
      {Seg(2, 0, 0, 0), Ray2D({0, 0}, x), Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {Seg(2, 0, -3, 0), Ray2D({0, 0}, x), Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {Seg(-3, 0, 2, 0), Ray2D({0, 0}, x), Math::COINCIDENT, {}, Seg(2, 0, 0, 0)},
      {Seg(0, 0, -3, 0), Ray2D({0, 0}, x), Math::INTERSECTING, {0, 0}, {}},
      {Seg(-3, 0, 1, 0), Ray2D({1, 0}, x), Math::INTERSECTING, {1, 0}, {}},
      {Seg(-5, 0, -3, 0), Ray2D({0, 0}, x), Math::COLLINEAR_APART, {}, {}},
      {Seg(0, 2, 0, 5), Ray2D({0, 0}, {0, 1}), Math::COINCIDENT, {}, Seg(0, 2, 0, 5)},  // vertical: y axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.s));
    Vector2D point = kUnset;
    LineSegment2D overlap = kUnsetSegment;
    // The row is repacked as a SegmentCase to reuse the check. Its second segment stays empty
    // because ExpectOutputs does not read it.
    ExpectOutputs(c.s.ClassifyToRay(c.ray, point, overlap), {c.s, {}, c.expected, c.point, c.overlap}, point,
                  overlap);
  }
}

TEST(LineSegment2D, ClassifyToLine) {
  const Line2D line({0, 0}, {1, 1});
  struct Case {
    LineSegment2D s;
    Classification expected;
    Vector2D point;
  };
  // The line is y = x. The segment from (0, 4) to (1, 3) would meet it at (2, 2), beyond its end
  // at x = 1, so it does not intersect. Coincidence has no single point to report and leaves the
  // output alone.
  const Case cases[] = {
      {Seg(0, 4, 4, 0), Math::INTERSECTING, {2, 2}},
      {Seg(0, 4, 1, 3), Math::NOT_INTERSECTING, kUnset},
      {Seg(5, 5, 7, 7), Math::COINCIDENT, kUnset},
      {Seg(0, 1, 1, 2), Math::PARALLEL, kUnset},
  };
  for (const Case& c : cases) {
    Vector2D point = kUnset;
    EXPECT_EQ(c.s.ClassifyToLine(line, point), c.expected);
    EXPECT_EQ(point, c.point);
  }
}

// What one shape should report against a circle. Points that are not reported are given as kUnset,
// so a row states what both slots hold afterwards.
struct CircleCase {
  Classification expected;
  Vector2D first;
  Vector2D second;
};

// Compares both slots whatever the code is, so a result with one point also proves that the second
// slot was left alone. The array must have two elements.
void ExpectCircleOutputs(Classification code, Vector2D points[2], const CircleCase& c) {
  EXPECT_EQ(code, c.expected);
  ExpectNear(points[0], c.first);
  ExpectNear(points[1], c.second);
}

TEST(CircleTests, SegmentRayAndLineAgainstACircle) {
  const Circle2D circle({0, 0}, 5);
  struct Case {
    LineSegment2D s;
    CircleCase segment;
    CircleCase ray;   // the ray from s.A along s.B - s.A
    CircleCase line;  // the line through s.A along s.B - s.A
  };
  // Measured as t along s.B - s.A, a segment keeps crossings with t from 0 to 1, a ray those from
  // 0 up, and a line both. From (-10, 0) to (0, 0) the crossings lie at t = 0.5 and 1.5: one for
  // the segment, two for the ray. The codes differ as well: a crossing line answers INTERSECTING
  // with two points, and a touching ray answers ONE_INTERSECTION where the segment and the line
  // answer TANGENT.
  const Case cases[] = {
      {Seg(-10, 0, 10, 0),
       {Math::TWO_INTERSECTIONS, {-5, 0}, {5, 0}},
       {Math::TWO_INTERSECTIONS, {-5, 0}, {5, 0}},
       {Math::INTERSECTING, {-5, 0}, {5, 0}}},
      {Seg(0, 0, 10, 0),  // starts inside
       {Math::ONE_INTERSECTION, {5, 0}, kUnset},
       {Math::ONE_INTERSECTION, {5, 0}, kUnset},
       {Math::INTERSECTING, {-5, 0}, {5, 0}}},
      {Seg(-10, 0, 0, 0),  // ends inside; the ray runs on through
       {Math::ONE_INTERSECTION, {-5, 0}, kUnset},
       {Math::TWO_INTERSECTIONS, {-5, 0}, {5, 0}},
       {Math::INTERSECTING, {-5, 0}, {5, 0}}},
      {Seg(-1, 0, 1, 0),  // wholly inside
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::ONE_INTERSECTION, {5, 0}, kUnset},
       {Math::INTERSECTING, {-5, 0}, {5, 0}}},
      {Seg(-10, 5, 10, 5),  // touches at (0, 5): discriminant exactly 0
       {Math::TANGENT, {0, 5}, kUnset},
       {Math::ONE_INTERSECTION, {0, 5}, kUnset},
       {Math::TANGENT, {0, 5}, kUnset}},
      {Seg(1, 5, 10, 5),  // the carrier touches before the segment starts
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::TANGENT, {0, 5}, kUnset}},
      {Seg(10, 0, 20, 0),  // pointing away
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::INTERSECTING, {-5, 0}, {5, 0}}},
      {Seg(-10, 6, 10, 6),
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::NOT_INTERSECTING, kUnset, kUnset},
       {Math::NOT_INTERSECTING, kUnset, kUnset}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.s));
    // Not normalized: the ray and the line get the segment's full vector, so their results must
    // not depend on a unit direction.
    const Vector2D d = c.s.Direction();
    Vector2D points[2] = {kUnset, kUnset};
    ExpectCircleOutputs(c.s.ClassifyToCircle(circle, points), points, c.segment);
    Vector2D viaCircle[2] = {kUnset, kUnset};
    // Asked from the circle's side, the question has to give the same code and the same points in
    // the same order.
    ExpectCircleOutputs(circle.ClassifyToLineSegment(c.s, viaCircle), viaCircle, c.segment);
    Vector2D rayPoints[2] = {kUnset, kUnset};
    ExpectCircleOutputs(Ray2D(c.s.points[0], d).ClassifyToCircle(circle, rayPoints), rayPoints, c.ray);
    Vector2D linePoints[2] = {kUnset, kUnset};
    ExpectCircleOutputs(Line2D(c.s.points[0], d).ClassifyToCircle(circle, linePoints), linePoints, c.line);
  }
}

TEST(CircleTests, TangentWithinEpsilonAndRange) {
  const Circle2D circle({0, 0}, 5);
  Vector2D point = kUnset;
  EXPECT_TRUE(Seg(-10, 5, 10, 5).Tangent(circle, point));
  EXPECT_EQ(point, Vector2D(0, 5));
  // The successful call wrote (0, 5), so the point is set back to show that the two refusals below
  // write nothing.
  point = kUnset;
  EXPECT_FALSE(Seg(1, 5, 10, 5).Tangent(circle, point));  // touching point outside the segment
  EXPECT_FALSE(Ray2D({1, 5}, {1, 0}).Tangent(circle, point));
  EXPECT_EQ(point, kUnset);
  // The line touches at (0, 5), one step behind its own origin, which rules out the ray with the
  // same data but not the line.
  EXPECT_TRUE(Line2D({1, 5}, {1, 0}).Tangent(circle, point));
  EXPECT_EQ(point, Vector2D(0, 5));
  point = kUnset;
  EXPECT_TRUE(Ray2D({-10, 5}, {1, 0}).Tangent(circle, point));
  EXPECT_EQ(point, Vector2D(0, 5));
  // Grazing by a hair still counts (discriminant within 0.0005); crossing
  // does not.
  EXPECT_TRUE(Line2D({-10, 4.999995f}, {1, 0}).Tangent(circle, point));
  // r * r - y * y is about 0.00005 for 4.999995 but 25 - 24.01 = 0.99 for 4.9. Even four times the
  // first, the full discriminant for a unit direction, stays below 0.0005.
  EXPECT_FALSE(Line2D({-10, 4.9f}, {1, 0}).Tangent(circle, point));
  EXPECT_FALSE(Seg(-10, 6, 10, 6).Tangent(circle, point));
}

TEST(CircleTests, CircleAgainstCircle) {
  struct Case {
    Circle2D a;
    Circle2D b;
    CircleCase expected;
  };
  // The distance of the centres against the radii decides: 5 = 2 + 3 touches from outside, 3 = 5 -
  // 2 from inside. For centres (1, 1) and (1, 9) the distance is 8, so the chord lies 4 along the
  // way and reaches sqrt(25 - 16) = 3 to each side, at (-2, 5) and (4, 5). In both crossing rows
  // the first point is the one on the left when going from a to b.
  const Case cases[] = {
      {Circle2D({0, 0}, 10), Circle2D({1, 0}, 2), {Math::CONTAINS, kUnset, kUnset}},
      {Circle2D({1, 0}, 2), Circle2D({0, 0}, 10), {Math::INSIDE, kUnset, kUnset}},
      {Circle2D({3, 4}, 5), Circle2D({3, 4}, 5), {Math::COINCIDENT, kUnset, kUnset}},
      {Circle2D({0, 0}, 5), Circle2D({3, 0}, 2), {Math::INTERNALLY_TANGENT, {5, 0}, kUnset}},
      {Circle2D({0, 0}, 2), Circle2D({0, -3}, 5), {Math::INTERNALLY_TANGENT, {0, 2}, kUnset}},
      {Circle2D({0, 0}, 1), Circle2D({5, 0}, 1), {Math::OUTSIDE, kUnset, kUnset}},
      {Circle2D({0, 0}, 2), Circle2D({5, 0}, 3), {Math::EXTERNALLY_TANGENT, {2, 0}, kUnset}},
      {Circle2D({1, 1}, 5), Circle2D({1, 9}, 5), {Math::TWO_INTERSECTIONS, {-2, 5}, {4, 5}}},
      {Circle2D({0, 0}, 5), Circle2D({8, 0}, 5), {Math::TWO_INTERSECTIONS, {4, 3}, {4, -3}}},
  };
  for (const Case& c : cases) {
    Vector2D points[2] = {kUnset, kUnset};
    ExpectCircleOutputs(c.a.ClassifyToCircle(c.b, points), points, c.expected);
  }
}

TEST(Ray2D, ClassifyToRay) {
  struct Case {
    Ray2D a;
    Ray2D b;
    Classification expected;
    Vector2D point;
    LineSegment2D segment;
    Ray2D ray;
  };
  // Stands for a ray output that was not written, as kUnsetSegment does for the segment.
  const Ray2D none(kUnset, kUnset);
  // Each of the three outputs belongs to one code: point to INTERSECTING, segment to
  // OPPOSITE_OVERLAP, ray to SAME_DIRECTION_OVERLAP. The opposite overlap runs from a's origin to
  // b's, so swapping the rays turns it round. Of two rays pointing the same way, the one that
  // starts further ahead is returned with its own direction, unscaled: (5, 0) keeps (2, 0).
  // Opposed rays that share just their origin give a point.
  const Case cases[] = {
      {Ray2D({0, 0}, {1, 0}), Ray2D({5, -5}, {0, 1}), Math::INTERSECTING, {5, 0}, kUnsetSegment, none},
      {Ray2D({0, 0}, {1, 0}), Ray2D({-5, -5}, {0, 1}), Math::NOT_INTERSECTING, kUnset, kUnsetSegment, none},
      {Ray2D({0, 0}, {1, 0}), Ray2D({5, 5}, {0, 1}), Math::NOT_INTERSECTING, kUnset, kUnsetSegment, none},
      {Ray2D({0, 0}, {1, 0}), Ray2D({0, 1}, {1, 0}), Math::PARALLEL, kUnset, kUnsetSegment, none},
      {Ray2D({0, 0}, {-1, 0}), Ray2D({5, 0}, {1, 0}), Math::COLLINEAR_APART, kUnset, kUnsetSegment, none},
      {Ray2D({0, 0}, {-1, 0}), Ray2D({0, 0}, {1, 0}), Math::INTERSECTING, {0, 0}, kUnsetSegment, none},
      {Ray2D({0, 0}, {1, 0}), Ray2D({10, 0}, {-1, 0}), Math::OPPOSITE_OVERLAP, kUnset, Seg(0, 0, 10, 0), none},
      {Ray2D({10, 0}, {-1, 0}), Ray2D({0, 0}, {1, 0}), Math::OPPOSITE_OVERLAP, kUnset, Seg(10, 0, 0, 0), none},
      {Ray2D({0, 0}, {1, 0}), Ray2D({5, 0}, {2, 0}), Math::SAME_DIRECTION_OVERLAP, kUnset, kUnsetSegment,
       Ray2D({5, 0}, {2, 0})},
      {Ray2D({5, 0}, {1, 0}), Ray2D({0, 0}, {3, 0}), Math::SAME_DIRECTION_OVERLAP, kUnset, kUnsetSegment,
       Ray2D({5, 0}, {1, 0})},
      {Ray2D({0, 0}, {0, 1}), Ray2D({0, 5}, {0, 1}), Math::SAME_DIRECTION_OVERLAP, kUnset, kUnsetSegment,
       Ray2D({0, 5}, {0, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a.origin) + " " + ::testing::PrintToString(c.b.origin));
    Vector2D point = kUnset;
    LineSegment2D segment = kUnsetSegment;
    Ray2D ray = none;
    EXPECT_EQ(c.a.ClassifyToRay(c.b, point, segment, ray), c.expected);
    EXPECT_EQ(point, c.point);
    EXPECT_EQ(segment.points[0], c.segment.points[0]);
    EXPECT_EQ(segment.points[1], c.segment.points[1]);
    EXPECT_EQ(ray.origin, c.ray.origin);
    EXPECT_EQ(ray.direction, c.ray.direction);
  }
}

TEST(Line2D, ClassifyToLineAndRay) {
  const Line2D diagonal({0, 0}, {1, 1});
  struct Case {
    Vector2D origin;
    Vector2D direction;
    Classification asLine;
    Classification asRay;
    Vector2D point;
  };
  // In the second row (0, 4) + t * (-1, 1) reaches (2, 2) at t = -2, which a line accepts and a
  // ray does not.
  const Case cases[] = {
      {{0, 4}, {1, -1}, Math::INTERSECTING, Math::INTERSECTING, {2, 2}},
      {{0, 4}, {-1, 1}, Math::INTERSECTING, Math::NOT_INTERSECTING, {2, 2}},  // the ray points away
      {{2, 2}, {-3, -3}, Math::COINCIDENT, Math::COINCIDENT, kUnset},
      {{0, 1}, {2, 2}, Math::PARALLEL, Math::PARALLEL, kUnset},
  };
  for (const Case& c : cases) {
    Vector2D point = kUnset;
    EXPECT_EQ(diagonal.ClassifyToLine(Line2D(c.origin, c.direction), point), c.asLine);
    // One row may intersect as a line and miss as a ray, so whether the point applies is decided
    // separately for the two calls.
    EXPECT_EQ(point, c.asLine == Math::INTERSECTING ? c.point : kUnset);
    // Clears what the line call wrote, or a ray that misses would seem to have written a point.
    point = kUnset;
    EXPECT_EQ(diagonal.ClassifyToRay(Ray2D(c.origin, c.direction), point), c.asRay);
    EXPECT_EQ(point, c.asRay == Math::INTERSECTING ? c.point : kUnset);
  }
}

TEST(DirectionRelations, PerpendicularParallelAlignedAndAngles) {
  const LineSegment2D base = Seg(0, 0, 2, 0);
  EXPECT_TRUE(base.Perpendicular(Seg(5, 5, 5, 9)));
  EXPECT_TRUE(base.Perpendicular(Seg(0, 0, 0.0002f, 1)));  // dot 0.0004: within epsilon
  // base has length 2, so the dot product is 2 * 0.001 = 0.002, which is too large to pass.
  EXPECT_FALSE(base.Perpendicular(Seg(0, 0, 0.001f, 1)));
  EXPECT_TRUE(base.Parallel(Seg(0, 1, 2, 1)));
  // Alligned asks for a common carrier on top of equal or opposite directions; this segment runs
  // parallel one unit away and fails.
  EXPECT_FALSE(base.Alligned(Seg(0, 1, 2, 1)));
  EXPECT_TRUE(base.Alligned(Seg(5, 0, 7, 0)));
  EXPECT_TRUE(base.Alligned(Seg(7, 0, 5, 0)));
  // Segments answer in radians, while the rays and lines below answer in degrees, so a right angle
  // is 1.5708 here and 90 there.
  EXPECT_NEAR(base.AngleBetween(Seg(1, 1, 1, 4)), 1.5708f, 1e-4f);
  EXPECT_NEAR(base.AngleBetween(Seg(0, 0, -3, 0)), 3.14159265f, 1e-4f);

  const Ray2D ray({0, 0}, {1, 0});
  EXPECT_NEAR(ray.AngleBetween(Ray2D({3, 3}, {0, 5})), 90.0f, 1e-3f);
  EXPECT_NEAR(ray.AngleBetween(Line2D({3, 3}, {-1, 1})), 135.0f, 1e-3f);
  EXPECT_NEAR(Line2D({0, 0}, {0, 2}).AngleBetween(Line2D({0, 0}, {0, -2})), 180.0f, 1e-3f);
  EXPECT_TRUE(ray.Perpendicular(Ray2D({0, 0}, {0, 3})));
  EXPECT_TRUE(ray.Parallel(Ray2D({0, 9}, {-4, 0})));
  EXPECT_TRUE(Line2D({0, 0}, {1, 1}).Parallel(Line2D({5, 0}, {2, 2})));
  EXPECT_FALSE(Line2D({0, 0}, {1, 1}).Perpendicular(Line2D({5, 0}, {2, 2})));

  // Equal directions whose rounded quotient may pass 1 still answer 0.
  for (const Vector2D d : {Vector2D(1, 1), Vector2D(0.1f, 0.3f), Vector2D(3, 7), Vector2D(-0.7f, 0.2f)}) {
    // Near 1 an arc cosine magnifies rounding: a quotient one float step short of 1 gives about
    // 0.00035 radians, or 0.02 degrees. That is why the ray, answering in degrees, gets the wider
    // tolerance. A quotient above 1 would give NaN if it were not held to 1, and NaN fails both
    // checks.
    EXPECT_NEAR(Ray2D({0, 0}, d).AngleBetween(Ray2D({1, 1}, d)), 0.0f, 0.03f);
    EXPECT_NEAR(LineSegment2D({0, 0}, d).AngleBetween(LineSegment2D({0, 0}, d)), 0.0f, 1e-3f);
  }
}

// A default circle is the unit circle at the origin, not an empty one, while a default segment has
// no length. On shapes just made, GetScript answers null and PushToScript answers 0 and takes a
// null argument.
TEST(Shapes, DefaultsAndScriptSlots) {
  Circle2D circle;
  EXPECT_EQ(circle.radius, 1.0f);
  EXPECT_EQ(circle.center, Vector2D(0, 0));
  LineSegment2D segment;
  EXPECT_EQ(segment.points[1], Vector2D(0, 0));
  EXPECT_EQ(segment.GetScript(), nullptr);
  EXPECT_EQ(segment.PushToScript(nullptr), 0);
  EXPECT_EQ(Ray2D().GetScript(), nullptr);
  EXPECT_EQ(Line2D().PushToScript(nullptr), 0);
}

}  // namespace

// Pair tests of two objects that did not move: their shapes at the old pose
// are classified against each other, and every touching shape pair commits
// one entry in each object at once.

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "collision2d/Internal_PairShapes.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"

namespace Collision2D {

using namespace Internal;

namespace {

// A's entry from the classification's points, B's as its mirror, both
// committed.
void CommitIdleContact(DynamicObject& a, DynamicObject& b, ShapeKind shapeA, ShapeKind shapeB, int count,
                       const Math::Vector2D points[2], const Math::Vector2D& normal, std::uint32_t idA,
                       std::uint32_t idB) {
  DGEO_C& recordA = a.collisionResults.geometricHits.UnderConstruction();
  DGEO_C& recordB = b.collisionResults.geometricHits.UnderConstruction();
  Contact contact;
  contact.count = count;
  // Only the first count points are read, so a caller may leave points[1] unset for a single
  // touch. Two points share the one normal.
  for (int i = 0; i < count; ++i) {
    contact.point[i] = points[i];
    contact.normal[i] = normal;
  }
  // The entry is chosen by the kind of the opposite shape: when a segment of a touches a circle of
  // b, a's entry is looked up by circle and b's by segment.
  ShapeHitRecord& entryA = EntryUnderConstruction(recordA, shapeB);
  WriteEntry(entryA, contact, idB, idA, shapeA);
  // The mirror is derived from a's entry, so it has to follow WriteEntry. Both commits wait until
  // the two entries are filled, because entryA refers to the entry still under construction.
  Mirror(entryA, shapeA, EntryUnderConstruction(recordB, shapeA), shapeB);
  CommitEntry(recordA, shapeB);
  CommitEntry(recordB, shapeA);
}

// Points a circle classification reports: tangent or one crossing gives
// one, two crossings two.
int CirclePointCount(Math::Classification code) {
  // A result of 0 stands for every other code, and the callers skip the pair without committing
  // anything.
  if (code == Math::TANGENT || code == Math::ONE_INTERSECTION) return 1;
  if (code == Math::TWO_INTERSECTIONS) return 2;
  return 0;
}

}  // namespace

// Tries every segment of a against every segment of b and goes on after a hit, so two segments
// that each cross three others commit six entries per object.
bool TestIdleSegmentsSegments(DynamicObject& a, DynamicObject& b) {
  bool hit = false;
  const std::size_t countA = SegmentCount(a);
  const std::size_t countB = SegmentCount(b);
  for (std::size_t i = 0; i < countA; ++i) {
    const Math::LineSegment2D& segmentA = a.oldLineSegments[i];
    for (std::size_t j = 0; j < countB; ++j) {
      const Math::LineSegment2D& segmentB = b.oldLineSegments[j];
      Math::Vector2D points[2];
      Math::LineSegment2D overlap;
      // A crossing leaves its point in points[0], while a coincident pair reports the shared
      // stretch in overlap, whose ends become the two points. Segments along y = 0 from x 0 to 10
      // and from 6 to 15 share 6..10, giving contacts at (6,0) and (10,0).
      const Math::Classification code = segmentA.ClassifyToLineSegment(segmentB, points[0], overlap);
      int count = 0;
      if (code == Math::INTERSECTING) {
        count = 1;
      } else if (code == Math::COINCIDENT) {
        count = 2;
        points[0] = overlap.points[0];
        points[1] = overlap.points[1];
      }
      if (count == 0) continue;
      hit = true;
      // The normal is taken from b's segment alone, so exchanging a and b does not merely flip its
      // sign.
      CommitIdleContact(a, b, ShapeKind::kSegment, ShapeKind::kSegment, count, points,
                        FrontNormal(SegmentDirection(segmentB)), SegmentUserId(a, i), SegmentUserId(b, j));
    }
  }
  return hit;
}

// The same geometry as TestIdleCirclesSegments with the roles exchanged. The normal is stated for
// a's entry, and since a owns the segment here, both forms of it are negated.
bool TestIdleSegmentsCircles(DynamicObject& a, DynamicObject& b) {
  bool hit = false;
  const std::size_t segments = SegmentCount(a);
  const std::size_t circles = CircleCount(b);
  for (std::size_t i = 0; i < segments; ++i) {
    const Math::LineSegment2D& segment = a.oldLineSegments[i];
    for (std::size_t j = 0; j < circles; ++j) {
      Math::Vector2D points[2];
      const Math::Classification code = segment.ClassifyToCircle(b.oldCircles[j], points);
      const int count = CirclePointCount(code);
      if (count == 0) continue;
      hit = true;
      // Away from the circle: a quarter turn clockwise of the own segment's
      // direction, or from the circle at a corner.
      const Math::Vector2D normal =
          code == Math::TANGENT ? -FrontNormal(SegmentDirection(segment)) : -CutNormal(b.oldCircles[j].center, segment);
      CommitIdleContact(a, b, ShapeKind::kSegment, ShapeKind::kCircle, count, points, normal, SegmentUserId(a, i),
                        CircleUserId(b, j));
    }
  }
  return hit;
}

bool TestIdleCirclesSegments(DynamicObject& a, DynamicObject& b) {
  bool hit = false;
  const std::size_t circles = CircleCount(a);
  const std::size_t segments = SegmentCount(b);
  for (std::size_t i = 0; i < circles; ++i) {
    const Math::Circle2D& circle = a.oldCircles[i];
    for (std::size_t j = 0; j < segments; ++j) {
      const Math::LineSegment2D& segment = b.oldLineSegments[j];
      Math::Vector2D points[2];
      const Math::Classification code = circle.ClassifyToLineSegment(segment, points);
      const int count = CirclePointCount(code);
      if (count == 0) continue;
      hit = true;
      // For a tangent the normal follows from the segment's direction alone; for a crossing
      // CutNormal also takes the circle's centre into account.
      const Math::Vector2D normal =
          code == Math::TANGENT ? FrontNormal(SegmentDirection(segment)) : CutNormal(circle.center, segment);
      CommitIdleContact(a, b, ShapeKind::kCircle, ShapeKind::kSegment, count, points, normal, CircleUserId(a, i),
                        SegmentUserId(b, j));
    }
  }
  return hit;
}

bool TestIdleCirclesCircles(DynamicObject& a, DynamicObject& b) {
  bool hit = false;
  const std::size_t countA = CircleCount(a);
  const std::size_t countB = CircleCount(b);
  for (std::size_t i = 0; i < countA; ++i) {
    const Math::Circle2D& circleA = a.oldCircles[i];
    for (std::size_t j = 0; j < countB; ++j) {
      const Math::Circle2D& circleB = b.oldCircles[j];
      Math::Vector2D points[2];
      const Math::Classification code = circleA.ClassifyToCircle(circleB, points);
      // Circle pairs report tangency with two codes of their own, so CirclePointCount does not
      // serve here. Any code not named below leaves count at 0.
      int count = 0;
      if (code == Math::TWO_INTERSECTIONS) count = 2;
      if (code == Math::INTERNALLY_TANGENT || code == Math::EXTERNALLY_TANGENT) count = 1;
      if (count == 0) continue;
      hit = true;
      // The normal runs from b's centre towards a's: centres (5,0) for a and (2,0) for b differ by
      // (3,0), which gives (1,0).
      CommitIdleContact(a, b, ShapeKind::kCircle, ShapeKind::kCircle, count, points,
                        Unit(circleA.center - circleB.center), CircleUserId(a, i), CircleUserId(b, j));
    }
  }
  return hit;
}

}  // namespace Collision2D

// Sub-step tests of two moving objects, driven one sub-step at a time
// (f = 1, k = 1, n = 1: the sub-step is the whole frame).

#include <gtest/gtest.h>

#include <cmath>

#include "collision2d/Collision_PairTests.h"
#include "tests/collision2d/NarrowPhaseTestSupport.h"

namespace {

using namespace NarrowPhaseTest;
using Collision2D::TestMovingCirclesCircles;
using Collision2D::TestMovingSegmentsCircles;
using Collision2D::TestMovingSegmentsSegments;

// Runs the sub-step tests for segment against segment, segment against circle and circle against
// circle, and checks the contact times, the hit flags and the entries left in the records under
// construction. A test shapes and moves two bodies, calls a wrapper that sends the matching
// sub-step test through CheckedSubStep, then reads the entries back. Both times start at 2, past
// the end of the sub-step at 1, so a contact found in the sub-step is earlier than the starting
// value. Tests that preset a time imitate an earlier test of the same sub-step, whose result the
// new contact must respect.
struct Times {
  float a = 2.0f;
  float b = 2.0f;
  std::uint8_t hitA = 0;
  std::uint8_t hitB = 0;
};

// The result is true when either flag is set, so it reports a contact even if no entry was
// written. The times and flags stay in t, where the caller can preset them before the call and
// inspect them after it.
bool SegmentsSegments(Body& a, Body& b, Times& t) {
  const std::int32_t n = 1;
  return CheckedSubStep(a, b, &t.a, [&] {
    TestMovingSegmentsSegments(a.object, b.object, 1.0f, 1.0f, t.a, t.b, n, t.hitA, t.hitB);
    return t.hitA || t.hitB;
  });
}

bool SegmentsCircles(Body& a, Body& b, Times& t) {
  const std::int32_t n = 1;
  return CheckedSubStep(a, b, &t.a, [&] {
    TestMovingSegmentsCircles(a.object, b.object, 1.0f, 1.0f, t.a, t.b, n, t.hitA, t.hitB);
    return t.hitA || t.hitB;
  });
}

bool CirclesCircles(Body& a, Body& b, Times& t) {
  return CheckedSubStep(a, b, &t.a, [&] {
    TestMovingCirclesCircles(a.object, b.object, 1.0f, 1.0f, t.a, t.b, t.hitA, t.hitB);
    return t.hitA || t.hitB;
  });
}

// The list is named after the other object's shape: a segment that meets a circle stores its entry
// in its own circles list. Check Used() before reading an index, as the tests do where the count
// matters.
const Collision2D::LNS_C& SegmentEntry(Body& body, std::size_t i = 0) { return body.UnderConstruction().lineSegments[i]; }
const Collision2D::CIR_C& CircleEntry(Body& body, std::size_t i = 0) { return body.UnderConstruction().circles[i]; }

// B: a long segment along the x axis, front up, sliding along itself.
void Floor(Body& b) { b.Segment({-10, 0}, {10, 0}, 200).Move({0, 0}, {1, 0}); }

class MovingSegmentsSegmentsTest : public CollisionTest::GlobalsFixture {};

// The first object moves from y = 3 to y = -1 and lands with both end points at once, so a single
// entry holds two points. The mirrored entry in b carries the opposite normal, because a normal
// points toward the object that owns the record.
TEST_F(MovingSegmentsSegmentsTest, FallingSegmentMeetsFloorAtBothEnds) {
  // A's first point is to the right, so its front faces down.
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, -1});
  Floor(b);
  Times t;
  ASSERT_TRUE(SegmentsSegments(a, b, t));
  EXPECT_EQ(t.a, 0.75f);  // d / L = 3 / 4
  EXPECT_EQ(t.b, 1.0f) << "b, never examined, is given the end of the sub-step";
  EXPECT_TRUE(t.hitB);
  ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), 1);
  const auto& entry = SegmentEntry(a);
  ASSERT_EQ(entry.numberOfIntersectedPoints, 2);
  EXPECT_EQ(entry.contactPoint[0], Vector2D(2, 0));
  EXPECT_EQ(entry.contactPoint[1], Vector2D(-2, 0));
  EXPECT_EQ(entry.normal[0], Vector2D(0, 1));
  EXPECT_EQ(entry.normal[1], Vector2D(0, 1));
  EXPECT_EQ(entry.userId, 200u);
  EXPECT_EQ(entry.myLineSegmentUserId[0], 100u);
  // The sweep is 4 long and 3 of it is used up at the contact, which leaves 4 - 3 = 1 as the
  // penetration.
  EXPECT_EQ(entry.penetrationDistance, 1.0f) << "the end of the frame lies 1 below the floor";
  ASSERT_EQ(b.UnderConstruction().lineSegments.Used(), 1);
  ExpectMirror(entry, Own::kSegment, SegmentEntry(b), Own::kSegment);
  EXPECT_EQ(SegmentEntry(b).normal[0], Vector2D(0, -1));
}

TEST_F(MovingSegmentsSegmentsTest, TieBandDecidesBetweenOneAndTwoPoints) {
  struct Case {
    const char* name;
    float lift;  // height of A's first point above its second
    int points;
    Vector2D firstPoint;
  };
  const Case cases[] = {
      {"level", 0.0f, 2, {2, 0}},
      {"0.0004 apart: one contact", 0.0004f, 2, {2, 0}},
      {"0.001 apart: nearer end only", 0.001f, 1, {-2, 0}},
      {"0.01 apart: nearer end only", 0.01f, 1, {-2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Segment({2, c.lift}, {-2, 0}, 100).Move({0, 3}, {0, -1});
    Floor(b);
    Times t;
    ASSERT_TRUE(SegmentsSegments(a, b, t));
    ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), 1);
    EXPECT_EQ(SegmentEntry(a).numberOfIntersectedPoints, c.points);
    EXPECT_EQ(SegmentEntry(a).contactPoint[0].y, 0.0f);
    EXPECT_NEAR(SegmentEntry(a).contactPoint[0].x, c.firstPoint.x, 1e-5f);
    // Joining a contact does not move the time. With a lift of 0.0004 the first point's time,
    // 3.0004 / 4, stands although the second point lands slightly sooner; in the other cases the
    // expected time is 3 / 4.
    EXPECT_EQ(t.a, c.points == 2 && c.lift > 0 ? (3.0f + c.lift) / 4.0f : 0.75f);
  }
}

// A point that starts behind the face can still rest on it if its depth is at most the thickness.
// The case of 0.3 against 0.3 pins the limit as inclusive, and 0.2 is too thin for the same depth.
TEST_F(MovingSegmentsSegmentsTest, RestingContactWithinThickness) {
  // A stands on its first point 0.3 below the floor and keeps sinking.
  struct Case {
    float thickness;
    bool contact;
  };
  for (const Case& c : {Case{0.5f, true}, Case{0.3f, true}, Case{0.2f, false}}) {
    SCOPED_TRACE(c.thickness);
    Body a, b;
    a.Segment({2, -0.3f}, {2, -3.3f}, 100).Thickness(c.thickness).Move({0, 0}, {0, -1});
    Floor(b);
    Times t;
    EXPECT_EQ(SegmentsSegments(a, b, t), c.contact);
    if (!c.contact) continue;
    EXPECT_EQ(t.a, 0.0f);
    ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), 1);
    EXPECT_EQ(SegmentEntry(a).contactPoint[0], Vector2D(2, 0));
    EXPECT_EQ(SegmentEntry(a).normal[0], Vector2D(0, 1));
    // The penetration counts the starting depth as well as the motion: 0.3 + 1 = 1.3. The contact
    // point, in contrast, is put back on the floor at y = 0.
    EXPECT_NEAR(SegmentEntry(a).penetrationDistance, 1.3f, 1e-5f);
  }
}

// Both ends start within the thickness of 0.5, at depths 0.1 and 0.3, so either could rest by
// itself. The entry must keep the shallower first end alone and not gather the second as another
// point.
TEST_F(MovingSegmentsSegmentsTest, DeeperSecondRestingContactIsIgnored) {
  Body a, b;
  a.Segment({2, -0.1f}, {-2, -0.3f}, 100).Thickness(0.5f).Move({0, 0}, {0, -1});
  Floor(b);
  Times t;
  ASSERT_TRUE(SegmentsSegments(a, b, t));
  ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), 1);
  EXPECT_EQ(SegmentEntry(a).numberOfIntersectedPoints, 1);
  EXPECT_EQ(SegmentEntry(a).contactPoint[0], Vector2D(2, 0));
}

TEST_F(MovingSegmentsSegmentsTest, SlidingEndPointJoinsAnEarlierTime) {
  // A's second point slides along the floor; an earlier test of the
  // sub-step has already left one entry at time 0.5.
  Body a, b;
  a.Segment({0, 3}, {0, 0}, 100).Move({0, 0}, {2, 0});
  Floor(b);
  Times t;
  t.a = 0.5f;
  // Committing an entry by hand fills index 0, so the slide has to be appended at index 1. If the
  // slide were treated as an earlier or later contact, the list would be restarted or left at one
  // entry.
  a.UnderConstruction().CommitLineSegment();
  ASSERT_TRUE(SegmentsSegments(a, b, t));
  EXPECT_EQ(t.a, 0.5f) << "a slide does not move the contact time";
  ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), 2);
  const auto& slide = SegmentEntry(a, 1);
  // The slide is recorded at the end of its path, (2, 0), not where the point would be at time
  // 0.5.
  EXPECT_EQ(slide.contactPoint[0], Vector2D(2, 0));
  EXPECT_EQ(slide.normal[0], Vector2D(0, 1));
  EXPECT_EQ(slide.penetrationDistance, 0.0f);
}

TEST_F(MovingSegmentsSegmentsTest, ContactsThatAreNoContacts) {
  struct Case {
    const char* name;
    Vector2D first, second, from, to;
  };
  // The front of a segment lies to the left when going from its first point to its second, so
  // swapping the points in the third case turns the front up, away from the fall. The first case
  // shows that a crossing without an end point on the other segment does not count while objects
  // move. In the last case A spans x = 18 to 22, beyond the floor's end.
  const Case cases[] = {
      {"crossing in the interiors only", {0, 2}, {0, -2}, {0, 0}, {1, 0}},
      {"rising away from the floor", {2, 0}, {-2, 0}, {0, 1}, {0, 3}},
      {"front facing the motion's other way", {-2, 0}, {2, 0}, {0, 3}, {0, -1}},
      {"passing beside the floor", {2, 0}, {-2, 0}, {20, 3}, {20, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Segment(c.first, c.second, 100).Move(c.from, c.to);
    Floor(b);
    Times t;
    EXPECT_FALSE(SegmentsSegments(a, b, t));
    // Without a contact both times keep their starting value; the end of the sub-step is given to
    // the other object only when something was hit.
    EXPECT_EQ(t.a, 2.0f);
    EXPECT_EQ(t.b, 2.0f);
  }
}

// The fall would touch at 0.75, after the 0.5 already known. The flag is raised all the same, so a
// set flag does not prove that an entry exists, and callers must look at the list before reading
// it.
TEST_F(MovingSegmentsSegmentsTest, LaterContactSetsTheFlagButWritesNothing) {
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, -1});
  Floor(b);
  Times t;
  t.a = 0.5f;  // an earlier test of the sub-step found 0.5
  TestMovingSegmentsSegments(a.object, b.object, 1.0f, 1.0f, t.a, t.b, 1, t.hitA, t.hitB);
  EXPECT_TRUE(t.hitA);
  EXPECT_EQ(t.a, 0.5f);
  EXPECT_EQ(a.UnderConstruction().lineSegments.Used(), 0);
  EXPECT_EQ(b.UnderConstruction().lineSegments.Used(), 0) << "nothing to mirror";
}

// The mirror would normally set b's time to 1, the end of the sub-step. Since b already has 0.25,
// that smaller value stays, yet b still receives its mirrored entry.
TEST_F(MovingSegmentsSegmentsTest, MirroredSideKeepsAnEarlierContactTime) {
  // b touched earlier in the sub-step (another test); the mirror of a's
  // contact must not move b's contact time later.
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, -1});
  Floor(b);
  Times t;
  t.b = 0.25f;
  ASSERT_TRUE(SegmentsSegments(a, b, t));
  EXPECT_EQ(t.b, 0.25f);
  EXPECT_EQ(b.UnderConstruction().lineSegments.Used(), 1);
}

class MovingSegmentsCirclesTest : public CollisionTest::GlobalsFixture {};

// The segment falls from y = 3 to y = 1 with its front down, and the circle's top is at 1.5. It
// therefore ends 0.5 inside the circle, which is also the penetration expected below.
TEST_F(MovingSegmentsCirclesTest, SegmentSweepsIntoCircle) {
  // The foot of the centre lies inside the segment; the circle rests.
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, 1});
  b.Circle({0, 0}, 1.5f, 300).Rest({0, 0});
  Times t;
  ASSERT_TRUE(SegmentsCircles(a, b, t));
  EXPECT_EQ(t.a, 0.75f);  // (L - d) / L = (2 - 0.5) / 2
  ASSERT_EQ(a.UnderConstruction().circles.Used(), 1);
  const auto& entry = CircleEntry(a);
  EXPECT_EQ(entry.contactPoint[0], Vector2D(0, 1.5f));
  EXPECT_EQ(entry.normal[0], Vector2D(0, 1)) << "from the circle's centre to the contact point";
  EXPECT_EQ(entry.penetrationDistance, 0.5f);
  EXPECT_EQ(entry.userId, 300u);
  EXPECT_EQ(entry.myLineSegmentUserId[0], 100u);
  EXPECT_EQ(t.b, 1.0f);
  ASSERT_EQ(b.UnderConstruction().lineSegments.Used(), 1);
  ExpectMirror(entry, Own::kSegment, SegmentEntry(b), Own::kCircle);
}

// The segment stops at y = 1, exactly on top of the circle, so the contact time is (2 - 0) / 2 =
// 1. That time still yields an entry against a standing time of 2 or an equal 1, but not against
// 0.5, where only the flag is raised.
TEST_F(MovingSegmentsCirclesTest, TangentCircleOnlyWithoutAnEarlierTime) {
  struct Case {
    float standing;
    bool entry;
    float after;
  };
  for (const Case& c : {Case{2.0f, true, 1.0f}, Case{1.0f, true, 1.0f}, Case{0.5f, false, 0.5f}}) {
    SCOPED_TRACE(c.standing);
    Body a, b;
    a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, 1});
    b.Circle({0, 0}, 1.0f, 300).Rest({0, 0});
    Times t;
    t.a = c.standing;
    ASSERT_TRUE(SegmentsCircles(a, b, t));
    EXPECT_EQ(t.a, c.after);
    EXPECT_EQ(a.UnderConstruction().circles.Used(), c.entry ? 1 : 0);
    if (c.entry) {
      EXPECT_EQ(CircleEntry(a).contactPoint[0], Vector2D(0, 1));
    }
  }
}

// Depth is measured back along the motion, not toward the centre. From (0.75, 0.3125) straight up
// to the circle at y = 0.6614 is about 0.349, which fits a thickness of 0.5 but not 0.25. The
// radial depth of 0.1875 would have passed both.
TEST_F(MovingSegmentsCirclesTest, EndPointAlreadyInsideRestsWithinThickness) {
  // Only the second end point (0.75, 0.25) is inside the circle; the foot of
  // the centre lies outside the segment.
  for (float thickness : {0.5f, 0.25f}) {
    SCOPED_TRACE(thickness);
    Body a, b;
    a.Segment({3, 0}, {0.75f, 0}, 100).Thickness(thickness).Move({0, 0.3125f}, {0, 0.25f});
    b.Circle({0, 0}, 1.0f, 300).Rest({0, 0});
    Times t;
    const bool expected = thickness == 0.5f;
    EXPECT_EQ(SegmentsCircles(a, b, t), expected);
    if (!expected) continue;
    EXPECT_EQ(t.a, 0.0f);
    ASSERT_EQ(a.UnderConstruction().circles.Used(), 1);
    const auto& entry = CircleEntry(a);
    EXPECT_NEAR(entry.contactPoint[0].x, 0.75f, 1e-6f);
    EXPECT_NEAR(entry.contactPoint[0].y, std::sqrt(1.0f - 0.5625f), 1e-6f);
  }
}

// Here the second object moves and finds the contact, so the roles swap: b holds the original
// entry and its time, while a gets the mirror and the end of the sub-step.
TEST_F(MovingSegmentsCirclesTest, CircleFallsOntoSegmentFace) {
  Body a, b;
  a.Segment({-3, 0}, {3, 0}, 100).Rest({0, 0});
  b.Circle({0, 0}, 1.0f, 300).Move({0, 3}, {0, -1});
  Times t;
  ASSERT_TRUE(SegmentsCircles(a, b, t));
  EXPECT_EQ(t.b, 0.5f) << "the lowest point travels 2 of 4";
  ASSERT_EQ(b.UnderConstruction().lineSegments.Used(), 1);
  const auto& entry = SegmentEntry(b);
  EXPECT_EQ(entry.contactPoint[0], Vector2D(0, 0));
  EXPECT_EQ(entry.normal[0], Vector2D(0, 1));
  EXPECT_EQ(entry.penetrationDistance, 2.0f);
  EXPECT_EQ(entry.myCircleUserId[0], 300u);
  EXPECT_EQ(t.a, 1.0f);
  ASSERT_EQ(a.UnderConstruction().circles.Used(), 1);
  ExpectMirror(entry, Own::kCircle, CircleEntry(a), Own::kSegment);
}

// The circle's lowest point runs along y = 0 from x = -6 to x = -2 and reaches the segment's end
// at x = -3 after 3 of 4 units.
TEST_F(MovingSegmentsCirclesTest, CircleSlidingAlongTheSegmentsLine) {
  Body a, b;
  a.Segment({-3, 0}, {3, 0}, 100).Rest({0, 0});
  b.Circle({0, 0}, 1.0f, 300).Move({-6, 1}, {-2, 1});
  Times t;
  ASSERT_TRUE(SegmentsCircles(a, b, t));
  EXPECT_EQ(t.b, 0.75f) << "3 of 4 to the nearer end point";
  const auto& entry = SegmentEntry(b);
  // The recorded point is where the lowest point started, not the segment's end at (-3, 0); the
  // time alone tells how far the circle got.
  EXPECT_EQ(entry.contactPoint[0], Vector2D(-6, 0));
  EXPECT_EQ(entry.normal[0], Vector2D(0, 1));
  EXPECT_EQ(entry.penetrationDistance, 0.0f);
}

class MovingCirclesCirclesTest : public CollisionTest::GlobalsFixture {};

// Contact comes when the centres are 2 apart. Head on that is 5 - 2 = 3 of 10 units; with an
// offset of 1.5 the remaining distance along the path is sqrt(4 - 2.25) = sqrt(1.75). An offset of
// 2.5 exceeds both radii together, so the circles pass each other.
TEST_F(MovingCirclesCirclesTest, SweepAgainstHeldCircle) {
  struct Case {
    const char* name;
    Vector2D other;
    bool contact;
    float time;
  };
  const Case cases[] = {
      {"head on", {5, 0}, true, 0.3f},
      {"offset 1.5", {5, 1.5f}, true, (5.0f - std::sqrt(1.75f)) / 10.0f},
      {"offset 2.5", {5, 2.5f}, false, 2.0f},
      {"behind", {-3, 0}, false, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Circle({0, 0}, 1.0f, 100).Move({0, 0}, {10, 0});
    b.Circle({0, 0}, 1.0f, 300).Rest(c.other);
    Times t;
    EXPECT_EQ(CirclesCircles(a, b, t), c.contact);
    EXPECT_NEAR(t.a, c.time, 1e-6f);
    if (!c.contact) continue;
    // Only the head-on case has a point and normal that can be compared exactly: the near side of
    // the other circle, 5 - 1 = 4.
    if (c.other.y == 0.0f) {
      EXPECT_EQ(CircleEntry(a).contactPoint[0], Vector2D(4, 0));
      EXPECT_EQ(CircleEntry(a).normal[0], Vector2D(-1, 0));
    }
    EXPECT_EQ(t.b, 1.0f);
    ExpectMirror(CircleEntry(a), Own::kCircle, CircleEntry(b), Own::kCircle);
  }
}

TEST_F(MovingCirclesCirclesTest, OffsetSweepTravelsTheExpectedDistance) {
  Body a, b;
  a.Circle({0, 0}, 1.0f, 100).Move({0, 0}, {10, 0});
  b.Circle({0, 0}, 1.0f, 300).Rest({5, 1.5f});
  Times t;
  ASSERT_TRUE(CirclesCircles(a, b, t));
  EXPECT_NEAR(t.a * 10.0f, 3.6771f, 1e-4f);
}

TEST_F(MovingCirclesCirclesTest, OverlapAtTheStartRestsWithinThickness) {
  struct Case {
    float otherX;  // overlap 2 - otherX
    bool contact;
  };
  for (const Case& c : {Case{1.8f, true}, Case{1.3f, false}}) {
    SCOPED_TRACE(c.otherX);
    Body a, b;
    a.Circle({0, 0}, 1.0f, 100).Thickness(0.5f).Move({0, 0}, {1, 0});
    b.Circle({0, 0}, 1.0f, 300).Rest({c.otherX, 0});
    Times t;
    EXPECT_EQ(CirclesCircles(a, b, t), c.contact);
    if (c.contact) {
      EXPECT_EQ(t.a, 0.0f);
    }
  }
}

// The circles overlap by 0.5 and the thickness of 5 would easily allow a resting contact. The
// direction of motion has to rule it out, or an object could not leave one it overlaps.
TEST_F(MovingCirclesCirclesTest, MovingAwayNeverTouches) {
  Body a, b;
  a.Circle({0, 0}, 1.0f, 100).Thickness(5.0f).Move({0, 0}, {-5, 0});
  b.Circle({0, 0}, 1.0f, 300).Rest({1.5f, 0});
  Times t;
  EXPECT_FALSE(CirclesCircles(a, b, t));
}

}  // namespace

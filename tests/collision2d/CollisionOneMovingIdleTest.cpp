// Sub-step tests with one moving object (the other at its old pose) and the
// tests of two idle objects.

#include <gtest/gtest.h>

#include <cmath>

#include "collision2d/Collision_PairTests.h"
#include "tests/collision2d/NarrowPhaseTestSupport.h"

namespace {

using namespace NarrowPhaseTest;
using namespace Collision2D;

using OneMovingTest = bool (*)(DynamicObject&, DynamicObject&, float, float, float&);

// The time t goes in as the earliest contact known so far and comes out lowered if the test finds
// an earlier one. Callers start it at 2, later than the contact times expected here, so a value
// still at 2 means that nothing was found.
bool RunSubStep(OneMovingTest test, Body& a, Body& b, float& t) {
  return CheckedSubStep(a, b, &t, [&] { return test(a.object, b.object, 1.0f, 1.0f, t); });
}

class OneMovingPairTest : public CollisionTest::GlobalsFixture {};

// The segment falls 4 units per unit of time from height 3, so it reaches the floor at 3 / 4 =
// 0.75. The order of the end points decides the facing: running toward -x, a's front looks down
// and meets the floor's upward front.
TEST_F(OneMovingPairTest, SegmentFallsOntoRestingSegment) {
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, -1});
  b.Segment({-10, 0}, {10, 0}, 200).Rest({0, 0});
  float t = 2.0f;
  ASSERT_TRUE(RunSubStep(TestOneMovingSegmentsSegments, a, b, t));
  EXPECT_EQ(t, 0.75f);
  const auto& entry = a.UnderConstruction().lineSegments[0];
  // Both ends of the flat segment land at once, within the floor's span from -10 to 10, which
  // gives two points in one entry.
  ASSERT_EQ(entry.numberOfIntersectedPoints, 2);
  EXPECT_EQ(entry.normal[0], Vector2D(0, 1));
  ASSERT_EQ(b.UnderConstruction().lineSegments.Used(), 1);
  ExpectMirror(entry, Own::kSegment, b.UnderConstruction().lineSegments[0], Own::kSegment);
  EXPECT_EQ(b.UnderConstruction().lineSegments[0].normal[1], Vector2D(0, -1));
}

TEST_F(OneMovingPairTest, RestingEndPointAndLaterContact) {
  {
    SCOPED_TRACE("0.1 behind the front with thickness 0.25");
    Body a, b;
    // The upper end already lies 0.1 below the floor's front. That is less than the thickness of
    // 0.25, so it counts as a contact at time 0 instead of being ignored.
    a.Segment({2, -0.1f}, {2, -3}, 100).Thickness(0.25f).Move({0, 0}, {0, -1});
    b.Segment({-10, 0}, {10, 0}, 200).Rest({0, 0});
    float t = 2.0f;
    ASSERT_TRUE(RunSubStep(TestOneMovingSegmentsSegments, a, b, t));
    EXPECT_EQ(t, 0.0f);
  }
  {
    SCOPED_TRACE("a contact later than the time already set");
    Body a, b;
    a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, -1});
    b.Segment({-10, 0}, {10, 0}, 200).Rest({0, 0});
    float t = 0.5f;
    // The contact at 0.75 comes after the 0.5 passed in. The test still returns true, but leaves t
    // alone and commits no entry, so the return value alone does not say that an entry was
    // written.
    EXPECT_TRUE(TestOneMovingSegmentsSegments(a.object, b.object, 1.0f, 1.0f, t));
    EXPECT_EQ(t, 0.5f);
    EXPECT_EQ(a.UnderConstruction().lineSegments.Used(), 0);
    EXPECT_EQ(b.UnderConstruction().lineSegments.Used(), 0);
  }
}

TEST_F(OneMovingPairTest, CirclesAgainstRestingCircle) {
  struct Case {
    const char* name;
    Vector2D other;
    float thickness;
    bool contact;
    float time;
  };
  // With both radii 1, the first gap is 5 - 2 = 3 and the speed is 10, hence 0.3. For circles that
  // already overlap, the depth must stay below the thickness: 0.2 passes against 0.5, while 0.5
  // against 0.5 does not. The circle behind is refused despite its large thickness because a moves
  // away from it, and the last one has a gap of 13, more than the 10 travelled.
  const Case cases[] = {
      {"reached within the sub-step", {5, 0}, 0.0f, true, 0.3f},
      {"overlap 0.2, thickness 0.5", {1.8f, 0}, 0.5f, true, 0.0f},
      {"overlap 0.5, thickness 0.5", {1.5f, 0}, 0.5f, false, 2.0f},
      {"overlap 0.2, thickness 0", {1.8f, 0}, 0.0f, false, 2.0f},
      {"behind the motion, overlapping", {-1.5f, 0}, 5.0f, false, 2.0f},
      {"out of reach", {15, 0}, 0.0f, false, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Circle({0, 0}, 1.0f, 100).Thickness(c.thickness).Move({0, 0}, {10, 0});
    b.Circle({0, 0}, 1.0f, 300).Rest(c.other);
    float t = 2.0f;
    EXPECT_EQ(RunSubStep(TestOneMovingCirclesCircles, a, b, t), c.contact);
    EXPECT_EQ(t, c.time);
    if (!c.contact) continue;
    const auto& entry = a.UnderConstruction().circles[0];
    EXPECT_EQ(entry.normal[0], Vector2D(-1, 0)) << "from b's centre toward a's";
    // At time 0.3 this is (4, 0), where the two circles meet. In the overlapping case it is (0.8,
    // 0), on b's circle, although a's own edge is at x = 1.
    EXPECT_EQ(entry.contactPoint[0], c.other + Vector2D(-1, 0)) << "on b's circle";
    ExpectMirror(entry, Own::kCircle, b.UnderConstruction().circles[0], Own::kCircle);
  }
}

TEST_F(OneMovingPairTest, SegmentOntoRestingCircle) {
  struct Case {
    const char* name;
    Vector2D first, second;
    bool contact;
  };
  // Swapping the end points turns the front from down to up, and the same motion then gives no
  // contact. In the first case the segment drops 2 units from height 3 and meets the circle's top
  // at 1.5, so the time is 1.5 / 2 = 0.75.
  const Case cases[] = {
      {"front facing down onto the circle", {2, 0}, {-2, 0}, true},
      {"front facing away", {-2, 0}, {2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Segment(c.first, c.second, 100).Move({0, 3}, {0, 1});
    b.Circle({0, 0}, 1.5f, 300).Rest({0, 0});
    float t = 2.0f;
    EXPECT_EQ(RunSubStep(TestOneMovingSegmentsCircles, a, b, t), c.contact);
    if (!c.contact) continue;
    EXPECT_EQ(t, 0.75f);
    EXPECT_EQ(a.UnderConstruction().circles[0].contactPoint[0], Vector2D(0, 1.5f));
    ASSERT_EQ(b.UnderConstruction().lineSegments.Used(), 1);
  }
}

TEST_F(OneMovingPairTest, CircleOntoRestingSegment) {
  struct Case {
    const char* name;
    Vector2D from, to;
    bool contact;
    float time;
  };
  // The circle's lowest point starts at height 2 and drops 4 units, which gives 2 / 4 = 0.5.
  // Coming from below, the circle meets neither the back of the segment nor its end point, so t
  // keeps its start value.
  const Case cases[] = {
      {"onto the front", {0, 3}, {0, -1}, true, 0.5f},
      {"from behind, passing the middle", {0, -3}, {0, 1}, false, 2.0f},
      {"from behind onto an end point", {4, -3}, {4, 1}, false, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Circle({0, 0}, 1.0f, 100).Move(c.from, c.to);
    b.Segment({-3, 0}, {3, 0}, 200).Rest({0, 0});
    a.object.stepPosition = a.object.PositionAt({0, 0}, 1.0f);  // left by the segment tests of the sub-step
    float t = 2.0f;
    EXPECT_EQ(RunSubStep(TestOneMovingCirclesSegments, a, b, t), c.contact);
    EXPECT_EQ(t, c.time);
    if (!c.contact) continue;
    const auto& entry = a.UnderConstruction().lineSegments[0];
    EXPECT_EQ(entry.contactPoint[0], Vector2D(0, 0));
    EXPECT_EQ(entry.normal[0], Vector2D(0, 1));
    // Entries are filed by the kind of the other shape, so this one is in lineSegments, while a's
    // own shape id goes into the circle ids.
    EXPECT_EQ(entry.myCircleUserId[0], 100u);
  }
}

TEST_F(OneMovingPairTest, CirclePassingBesideTheSegmentMeetsItsEndPoint) {
  // The leading point misses the segment; its end point (3, 0) is met by the
  // circle's side.
  Body a, b;
  a.Circle({0, 0}, 1.0f, 100).Move({3.5f, 3}, {3.5f, -1});
  b.Segment({-3, 0}, {3, 0}, 200).Rest({0, 0});
  a.object.stepPosition = a.object.PositionAt({0, 0}, 1.0f);
  float t = 2.0f;
  ASSERT_TRUE(RunSubStep(TestOneMovingCirclesSegments, a, b, t));
  // The centre passes 0.5 beside the end point, so a circle of radius 1 touches it when the centre
  // is sqrt(1 - 0.25), about 0.866, above it. The drop of 2.134 at speed 4 gives about 0.533. The
  // normal is that same offset, (0.5, 0.866), already of unit length.
  EXPECT_NEAR(t, (3.0f - std::sqrt(0.75f)) / 4.0f, 1e-6f);
  const auto& entry = a.UnderConstruction().lineSegments[0];
  EXPECT_EQ(entry.contactPoint[0], Vector2D(3, 0));
  EXPECT_NEAR(entry.normal[0].x, 0.5f, 1e-5f);
  EXPECT_NEAR(entry.normal[0].y, std::sqrt(0.75f), 1e-5f);
}

TEST_F(OneMovingPairTest, EarlierAndLaterContactsAcrossTheTestsOfASubStep) {
  // a: a segment that lands at 0.75 and a circle that lands at 0.5 on b's
  // floor and circle.
  auto build = [](Body& a, Body& b) {
    a.Segment({2, 0}, {-2, 0}, 100).Circle({6, 0}, 1.0f, 101).Move({0, 3}, {0, -1});
    b.Segment({-10, 0}, {10, 0}, 200).Circle({6, -1}, 1.0f, 201).Rest({0, 0});
    // Set for both orders below, because the first block runs the circle test before any segment
    // test.
    a.object.stepPosition = a.object.PositionAt({0, 0}, 1.0f);
  };
  {
    SCOPED_TRACE("earlier found first");
    Body a, b;
    build(a, b);
    float t = 2.0f;
    ASSERT_TRUE(TestOneMovingCirclesSegments(a.object, b.object, 1.0f, 1.0f, t));
    EXPECT_EQ(t, 0.5f);
    const EntryCounts before = CountsOf(a);
    EXPECT_TRUE(TestOneMovingSegmentsSegments(a.object, b.object, 1.0f, 1.0f, t));
    EXPECT_EQ(CountsOf(a), before) << "the later contact writes nothing";
  }
  {
    SCOPED_TRACE("earlier found by the later test");
    Body a, b;
    build(a, b);
    float t = 2.0f;
    ASSERT_TRUE(TestOneMovingSegmentsSegments(a.object, b.object, 1.0f, 1.0f, t));
    EXPECT_EQ(t, 0.75f);
    EXPECT_EQ(a.UnderConstruction().lineSegments.Used(), 1);
    ASSERT_TRUE(TestOneMovingCirclesSegments(a.object, b.object, 1.0f, 1.0f, t));
    EXPECT_EQ(t, 0.5f);
    // The count stays at 1 because the entry for 0.75 gives way to the one for 0.5; entries of two
    // different times must not stand side by side. The circle id 101 checked next shows which
    // contact remained.
    EXPECT_EQ(a.UnderConstruction().lineSegments.Used(), 1) << "the later contact's entry was dropped";
    EXPECT_EQ(a.UnderConstruction().lineSegments[0].myCircleUserId[0], 101u);
  }
}

class IdlePairsTest : public CollisionTest::GlobalsFixture {};

TEST_F(IdlePairsTest, SegmentsAgainstSegments) {
  struct Case {
    const char* name;
    Vector2D first, second;
    int points;
  };
  // The collinear overlap runs from x = 2 to x = 4, and its two ends are the two points. Parallel
  // segments at a distance give no point, nor do collinear ones with a gap, here from 4 to 6.
  const Case cases[] = {
      {"crossing", {0, -1}, {0, 1}, 1},
      {"collinear overlap", {2, 0}, {6, 0}, 2},
      {"parallel", {-2, 1}, {2, 1}, 0},
      {"collinear apart", {6, 0}, {9, 0}, 0},
      {"apart", {0, 1}, {0, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Segment(c.first, c.second, 100).Rest({0, 0});
    b.Segment({-4, 0}, {4, 0}, 200).Rest({0, 0});
    EXPECT_EQ(TestIdleSegmentsSegments(a.object, b.object), c.points > 0);
    ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), c.points > 0 ? 1 : 0);
    if (c.points == 0) continue;
    const auto& entry = a.UnderConstruction().lineSegments[0];
    EXPECT_EQ(entry.numberOfIntersectedPoints, c.points);
    EXPECT_EQ(entry.normal[0], Vector2D(0, 1)) << "b's front normal";
    // With one point this reads index 0 again; with two it checks the second normal.
    EXPECT_EQ(entry.normal[c.points - 1], Vector2D(0, 1));
    ExpectMirror(entry, Own::kSegment, b.UnderConstruction().lineSegments[0], Own::kSegment);
  }
}

TEST_F(IdlePairsTest, SegmentsAndCircles) {
  struct Case {
    const char* name;
    Vector2D first, second;
    int points;
  };
  // Points are counted on the circle's outline, so a segment wholly inside gives none, and one
  // that starts at the centre crosses just once, at (1, 0).
  const Case cases[] = {
      {"cutting twice", {-3, 0}, {3, 0}, 2},
      {"cutting once", {0, 0}, {3, 0}, 1},
      {"tangent", {-3, 1}, {3, 1}, 1},
      {"wholly inside", {-0.5f, 0}, {0.5f, 0}, 0},
      {"outside", {-3, 2}, {3, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Segment(c.first, c.second, 100).Rest({0, 0});
    b.Circle({0, 0}, 1.0f, 300).Rest({0, 0});
    EXPECT_EQ(TestIdleSegmentsCircles(a.object, b.object), c.points > 0);
    // This second call adds to the entries of the first, so for a touching pair each object holds
    // two: index 0 from the segment's test and index 1 from the circle's. The checks below depend
    // on that order.
    EXPECT_EQ(TestIdleCirclesSegments(b.object, a.object), c.points > 0);
    if (c.points == 0) {
      EXPECT_EQ(a.UnderConstruction().circles.Used() + b.UnderConstruction().lineSegments.Used(), 0);
      continue;
    }
    // a's entry of the first test: normals a quarter turn clockwise of its
    // own direction (1, 0).
    const auto& fromSegment = a.UnderConstruction().circles[0];
    EXPECT_EQ(fromSegment.numberOfIntersectedPoints, c.points);
    EXPECT_EQ(fromSegment.normal[0], Vector2D(0, -1));
    ExpectMirror(fromSegment, Own::kSegment, b.UnderConstruction().lineSegments[0], Own::kCircle);
    EXPECT_EQ(b.UnderConstruction().lineSegments[0].myCircleUserId[0], 300u);
    // b's entry of the second test: the segment's front normal.
    const auto& fromCircle = b.UnderConstruction().lineSegments[1];
    EXPECT_EQ(fromCircle.normal[0], Vector2D(0, 1));
    ExpectMirror(fromCircle, Own::kCircle, a.UnderConstruction().circles[1], Own::kSegment);
  }
}

TEST_F(IdlePairsTest, CirclesAgainstCircles) {
  struct Case {
    const char* name;
    Vector2D centre;
    float radius;
    int points;
  };
  // Outlines touch from outside when the distance equals the sum of the radii (2 = 1 + 1) and from
  // inside when it equals their difference (1 = 2 - 1). Identical circles share every point, so
  // there is no single one to report and the result is 0.
  const Case cases[] = {
      {"touching from outside", {2, 0}, 1.0f, 1},
      {"crossing", {1, 0}, 1.0f, 2},
      {"touching from inside", {1, 0}, 2.0f, 1},
      {"apart", {3, 0}, 1.0f, 0},
      {"inside without touching", {0.25f, 0}, 3.0f, 0},
      {"identical", {0, 0}, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Circle({0, 0}, c.radius, 100).Rest(c.centre);
    b.Circle({0, 0}, 1.0f, 300).Rest({0, 0});
    EXPECT_EQ(TestIdleCirclesCircles(a.object, b.object), c.points > 0);
    ASSERT_EQ(a.UnderConstruction().circles.Used(), c.points > 0 ? 1 : 0);
    if (c.points == 0) continue;
    const auto& entry = a.UnderConstruction().circles[0];
    EXPECT_EQ(entry.numberOfIntersectedPoints, c.points);
    EXPECT_EQ(entry.normal[0], Vector2D(1, 0)) << "from b's centre toward a's";
    ExpectMirror(entry, Own::kCircle, b.UnderConstruction().circles[0], Own::kCircle);
  }
}

TEST_F(IdlePairsTest, OneEntryPerTouchingShapePair) {
  Body a, b;
  a.Segment({-1, -2}, {-1, 2}, 100).Segment({1, -2}, {1, 2}, 101).Segment({5, 5}, {6, 6}, 102).Rest({0, 0});
  b.Segment({-4, 0}, {4, 0}, 200).Segment({-4, 1}, {4, 1}, 201).Rest({0, 0});
  EXPECT_TRUE(TestIdleSegmentsSegments(a.object, b.object));
  ASSERT_EQ(a.UnderConstruction().lineSegments.Used(), 4);
  ASSERT_EQ(b.UnderConstruction().lineSegments.Used(), 4);
  // The two vertical segments of a each cross both horizontal ones of b, giving 2 * 2 = 4 entries;
  // segment 102 touches nothing. The expected order walks a's segments outside and b's inside.
  const std::uint32_t order[4][2] = {{100, 200}, {100, 201}, {101, 200}, {101, 201}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.UnderConstruction().lineSegments[i].myLineSegmentUserId[0], order[i][0]);
    EXPECT_EQ(a.UnderConstruction().lineSegments[i].userId, order[i][1]);
  }
}

}  // namespace

// The pair dispatcher, the rectangle test and the tests against statics,
// through their entry points with objects prepared by Update; bad input and
// repeatability.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "collision2d/Collision_NarrowPhase.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "tests/collision2d/NarrowPhaseTestSupport.h"

namespace {

using namespace NarrowPhaseTest;
using namespace Collision2D;

// Drives the pair dispatcher, the rectangle test and the tests against static segments and
// circles, and checks the finished hit records rather than single sub-steps. Bodies are given
// shapes first and then a Move or Rest, after which one entry point runs and the results are read
// from each object. A hit is stored with the pose at the contact time and with the identity of the
// other party: the layer goes into the id from bit 24, the other's zCollision from bit 16, and an
// offset plus its slot or serial number below that. The last tests feed in bad numbers and compare
// the result bytes of a repeated scene.
constexpr std::uint8_t kLayer = 3;

class NarrowPhaseTest_ : public CollisionTest::GlobalsFixture {};

// Both objects are checked after the dispatch, because a pair contact writes a record into each of
// them.
void Pair(Body& a, Body& b) {
  TestGeometricPair(a.object, b.object, kLayer);
  CheckRecords(a.object);
  CheckRecords(b.object);
}

// The first object covers 5 units in 5 sub-steps of 1 unit, and the contact falls in the middle of
// the third. The sweep must stop there, so that later sub-steps neither replace the record nor
// move the object's step pose.
TEST_F(NarrowPhaseTest_, BothMovingFirstContactInSubStepThreeOfFive) {
  Body a, b;
  a.Circle({0, 0}, 1.0f, 100).Move({0, 0}, {5, 0});  // 5 sub-steps
  b.Circle({0, 0}, 1.0f, 300).Move({4.5f, 0}, {4.5f, 0.25f});
  ASSERT_EQ(a.object.interpolationSteps, 5);
  Pair(a, b);
  ASSERT_EQ(a.Results().geometricHits.Used(), 1);
  ASSERT_EQ(b.Results().geometricHits.Used(), 1);
  // Sub-step 3 starts at x = 2 with b 0.1 above the path.
  const float t = 2.5f - std::sqrt(3.99f);
  // Within the sub-step the time is 2.5 - sqrt(4 - 0.01), about 0.5025, since b stands 0.1 off the
  // path. Over the frame that makes 0.4 + 0.2 * 0.5025, about 0.5005, and x is about 2.5025.
  EXPECT_NEAR(a.Geometric().contactPosition.x, 5.0f * (0.4f + 0.2f * t), 1e-4f);
  EXPECT_EQ(a.object.stepPosition, a.object.PositionAt({0, 0}, 0.2f * 3.0f)) << "sub-steps 4 and 5 never ran";
  EXPECT_EQ(a.Geometric().circles.Used(), 1);
  ExpectMirror(a.Geometric().circles[0], Own::kCircle, b.Geometric().circles[0], Own::kCircle);
}

// The sweep of a finds nothing, as it gets no further than x = 1. Then b is swept against a at the
// end of its sub-step and touches at x = 3, after 2 of 2.5 units, which is 0.8 of the frame.
TEST_F(NarrowPhaseTest_, OnlyTheSecondObjectTouchesAndBothUseItsTime) {
  Body a, b;
  a.Circle({0, 0}, 1.0f, 100).Move({0, 0}, {1, 0});
  b.Circle({0, 0}, 1.0f, 300).Move({5, 0}, {2.5f, 0});
  Pair(a, b);
  ASSERT_EQ(a.Results().geometricHits.Used(), 1);
  // Both records use the same time, so a is stored at 0.8 and not at the 1.0 it was held at during
  // b's sweep. The stored centres are therefore 2.2 apart, more than the two radii.
  EXPECT_NEAR(a.Geometric().contactPosition.x, 0.8f, 1e-5f);
  EXPECT_NEAR(b.Geometric().contactPosition.x, 3.0f, 1e-5f);
  ExpectMirror(b.Geometric().circles[0], Own::kCircle, a.Geometric().circles[0], Own::kCircle);
}

// The second object has equal old and new poses, so only a is swept. The slots, owners and
// zCollision values differ between the two, which shows that each record describes the other
// object and not its own.
TEST_F(NarrowPhaseTest_, OneMovingRestingObjectKeepsItsOldPose) {
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Move({0, 3}, {0, -1});
  b.Segment({-10, 0}, {10, 0}, 200).Move({0, 0}, {0, 0}, 15.0f, 15.0f);
  b.object.slot = 7;
  b.object.zCollision = 5;
  b.object.owner = 0xB0;
  a.object.slot = 2;
  a.object.owner = 0xA0;
  Pair(a, b);
  ASSERT_EQ(a.Results().geometricHits.Used(), 1);
  EXPECT_EQ(b.Geometric().contactPosition, b.object.oldPosition);
  EXPECT_EQ(b.Geometric().contactOrientation, 15.0f);
  EXPECT_EQ(a.Geometric().id, (3u << 24) | (5u << 16) | (7u + 9535u));
  EXPECT_EQ(a.Geometric().owner, 0xB0u);
  // The first object's zCollision was left unset here, and the expected id has nothing in that
  // part.
  EXPECT_EQ(b.Geometric().id, (3u << 24) | (2u + 9535u));
  EXPECT_EQ(b.Geometric().owner, 0xA0u);
  ExpectMirror(a.Geometric().lineSegments[0], Own::kSegment, b.Geometric().lineSegments[0], Own::kSegment);
}

// The segments cross in their interiors, which the idle test accepts as a contact. With
// updateOnIdle clear the pair gives no hit, whether b rests or slides by 0.25, since the sweep
// does not count an interior crossing either.
TEST_F(NarrowPhaseTest_, IdleBranch) {
  struct Case {
    const char* name;
    std::uint8_t updateOnIdle;
    bool otherMoves;
    int hits;
  };
  const Case cases[] = {
      {"idle pair with updateOnIdle", 1, false, 1},
      {"updateOnIdle clear", 0, false, 0},
      {"updateOnIdle clear, the other moved", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Segment({0, -1}, {0, 1}, 100).Rest({0, 0});
    a.object.updateOnIdle = c.updateOnIdle;
    b.Segment({-4, 0}, {4, 0}, 200);
    if (c.otherMoves) {
      b.Move({0, 0}, {0.25f, 0});
    } else {
      b.Rest({0, 0});
    }
    Pair(a, b);
    EXPECT_EQ(a.Results().geometricHits.Used(), c.hits);
    EXPECT_EQ(b.Results().geometricHits.Used(), c.hits);
    if (c.hits) {
      EXPECT_EQ(b.Geometric().contactPosition, b.object.oldPosition);
    }
  }
}

// The arguments run top, left, right, bottom with y upward. The first case overlaps from x = 2 to
// 5 and y = 2 to 4. The second overlaps by only 0.5 in x, and such a thin strip must not be
// reported although the rectangles do intersect.
TEST_F(NarrowPhaseTest_, RectanglePair) {
  struct Case {
    const char* name;
    float otherLeft;
    bool hit;
  };
  const Case cases[] = {{"3 x 2 overlap", 2.0f, true}, {"0.5 overlap", 4.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.Rectangle(4, 0, 5, 0).Rest({0, 0});
    b.Rectangle(6, c.otherLeft, 8, 2).Rest({0, 0});
    b.object.slot = 4;
    TestRectanglePair(a.object, b.object, kLayer);
    // Hits are symmetric: both objects get a record or neither does.
    ASSERT_EQ(a.Results().boundingRectangleHits.Used(), c.hit ? 1 : 0);
    ASSERT_EQ(b.Results().boundingRectangleHits.Used(), c.hit ? 1 : 0);
    if (!c.hit) continue;
    const HvxRect& overlap = a.Results().boundingRectangleHits[0].rectangleIntersection;
    EXPECT_EQ(overlap, HvxRect(4, 2, 5, 2));
    EXPECT_EQ(a.Results().boundingRectangleHits[0].id, (3u << 24) | (4u + 9535u));
  }
}

// Each object has two shapes, so every combination of segment and circle is tried. With a staying
// at y = 20 or higher, none may leave a record.
TEST_F(NarrowPhaseTest_, NoContactNoRecord) {
  Body a, b;
  a.Segment({2, 0}, {-2, 0}, 100).Circle({0, 0}, 1.0f, 101).Move({0, 30}, {0, 20});
  b.Segment({-10, 0}, {10, 0}, 200).Circle({0, 0}, 1.0f, 201).Move({0, 0}, {1, 0});
  Pair(a, b);
  EXPECT_EQ(a.Results().geometricHits.Used(), 0);
  EXPECT_EQ(b.Results().geometricHits.Used(), 0);
}

// ---------------------------------------------------------------------------
// Statics.

struct StaticSegment {
  StaticCollisionLineSegment primitive;
  StaticSegment(Vector2D a, Vector2D b, std::uint32_t userId) {
    // The new shape is handed to the primitive and no pointer to it is kept here. The zCollision
    // and owner set below are distinct values that a test can find again in the hit.
    primitive.SetShape(new Math::LineSegment2D(a, b));
    primitive.userId = userId;
    primitive.zCollision = 9;
    primitive.owner = 0x55;
  }
};

// Unlike the segment helper, this one sets no zCollision or owner, so the ids expected for static
// circles have no zCollision part.
struct StaticCircle {
  StaticCollisionCircle primitive;
  StaticCircle(Vector2D centre, float radius) {
    primitive.SetShape(new Math::Circle2D(centre, radius));
    primitive.userId = 77;
  }
};

class StaticTestsTest : public CollisionTest::GlobalsFixture {};

TEST_F(StaticTestsTest, FallingOntoStaticSegmentInSubStepThreeOfFive) {
  Body body;
  body.Segment({2, 0}, {-2, 0}, 100).Move({0, 5}, {0, 0});
  ASSERT_EQ(body.object.interpolationSteps, 5);
  StaticSegment floor({-10, 2.5f}, {10, 2.5f}, 44);
  TestMovingStaticSegment(body.object, floor.primitive, &kLayer);
  CheckRecords(body.object);
  ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), 1);
  const LNS_C& hit = body.Results().staticLineSegmentHits[0];
  EXPECT_EQ(hit.contactPosition, Vector2D(0, 2.5f));  // T = 0.2 * 2 + 0.2 * 0.5
  EXPECT_EQ(hit.numberOfIntersectedPoints, 2);
  EXPECT_EQ(hit.normal[0], Vector2D(0, 1));
  EXPECT_EQ(hit.id, (3u << 24) | (9u << 16) | (3535u + floor.primitive.id));
  EXPECT_EQ(hit.userId, 44u);
  EXPECT_EQ(hit.owner, 0x55u);
  EXPECT_EQ(hit.myLineSegmentUserId[0], 100u);
  EXPECT_EQ(body.object.stepPosition, body.object.PositionAt({0, 0}, 0.2f * 3.0f)) << "sub-steps 4 and 5 never ran";
}

// Without the turn the contact would come at 3.5 / 4 = 0.875; the tilt brings one end down sooner.
// Instead of fixing that time, the test recovers the fraction from the stored angle and requires
// the stored position to belong to the same fraction.
TEST_F(StaticTestsTest, TurningObjectRecordsItsPoseAtTheContactTime) {
  Body body;
  body.Segment({2, 0}, {-2, 0}, 100).Move({0, 3.5f}, {0, -0.5f}, 0.0f, 2.0f);
  StaticSegment floor({-10, 0}, {10, 0}, 44);
  TestMovingStaticSegment(body.object, floor.primitive, &kLayer);
  CheckRecords(body.object);
  ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), 1);
  const LNS_C& hit = body.Results().staticLineSegmentHits[0];
  const float fraction = hit.contactOrientation / 2.0f;
  EXPECT_GT(fraction, 0.75f);
  EXPECT_EQ(hit.contactPosition, body.object.PositionAt({0, 0}, fraction));
}

// A record has room for four points. The first two segments fill slots 0 to 3, the third
// overwrites slots 2 and 3, and the circle then takes slot 3, so nothing of segment 101 remains.
TEST_F(StaticTestsTest, PointsGatherInOneRecord) {
  // Three level segments and a circle all land at the same time: 2, 4, 4
  // points, the third pair and then the circle overwriting the last slots.
  Body body;
  body.Segment({2, 0}, {1, 0}, 100)
      .Segment({0.5f, 0}, {-0.5f, 0}, 101)
      .Segment({-1, 0}, {-2, 0}, 102)
      .Circle({3, 0.5f}, 0.5f, 103)
      .Move({0, 0.75f}, {0, -0.25f});
  StaticSegment floor({-5, 0}, {5, 0}, 44);
  TestMovingStaticSegment(body.object, floor.primitive, &kLayer);
  CheckRecords(body.object);
  ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), 1);
  const LNS_C& hit = body.Results().staticLineSegmentHits[0];
  EXPECT_EQ(hit.numberOfIntersectedPoints, 4);
  const Vector2D expected[4] = {{2, 0}, {1, 0}, {-1, 0}, {3, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hit.contactPoint[i], expected[i]) << i;
  EXPECT_EQ(hit.myLineSegmentUserId[0], 100u);
  EXPECT_EQ(hit.myLineSegmentUserId[2], 102u);
  EXPECT_EQ(hit.myCircleUserId[3], 103u);
  // A slot filled by a segment must not name a circle, so that a reader can tell from the ids
  // which shape made the point.
  EXPECT_EQ(hit.myCircleUserId[0], kNoUserId);
}

// The object falls 1.25 units and segment 100 lands after 0.75, at 0.6 of the frame. Segment 101
// lands at 0.8, 0.4 or 0.6 depending on its height, and the earliest landing decides which points
// the record holds; equal times share it.
TEST_F(StaticTestsTest, EarlierContactRestartsThePoints) {
  struct Case {
    const char* name;
    float lowerY;  // the second segment's height in the object
    Vector2D firstPoint;
    std::uint32_t firstId;
    int points;
  };
  const Case cases[] = {
      {"second lands later: ignored", 0.25f, {2, 0}, 100, 2},
      {"second lands earlier: replaces", -0.25f, {-3, 0}, 101, 2},
      {"same time: added", 0.0f, {2, 0}, 100, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body;
    body.Segment({2, 0}, {1, 0}, 100).Segment({-3, c.lowerY}, {-4, c.lowerY}, 101).Move({0, 0.75f}, {0, -0.5f});
    StaticSegment floor({-5, 0}, {5, 0}, 44);
    TestMovingStaticSegment(body.object, floor.primitive, &kLayer);
    ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), 1);
    const LNS_C& hit = body.Results().staticLineSegmentHits[0];
    EXPECT_EQ(hit.numberOfIntersectedPoints, c.points);
    EXPECT_EQ(hit.contactPoint[0], c.firstPoint);
    EXPECT_EQ(hit.myLineSegmentUserId[0], c.firstId);
  }
}

// The depth rule for resting contacts applies to statics as well: an overlap of 0.2 fits the
// thickness of 0.5 and 0.7 does not. Such a contact has time 0, hence the old position in the
// record.
TEST_F(StaticTestsTest, CircleRestingOnStaticCircleWithinThickness) {
  struct Case {
    float staticX;
    bool hit;
  };
  for (const Case& c : {Case{1.8f, true}, Case{1.3f, false}}) {
    SCOPED_TRACE(c.staticX);
    Body body;
    body.Circle({0, 0}, 1.0f, 100).Thickness(0.5f).Move({0, 0}, {0.5f, 0});
    StaticCircle fixed({c.staticX, 0}, 1.0f);
    TestMovingStaticCircle(body.object, fixed.primitive, &kLayer);
    CheckRecords(body.object);
    ASSERT_EQ(body.Results().staticCircleHits.Used(), c.hit ? 1 : 0);
    if (!c.hit) continue;
    const CIR_C& hit = body.Results().staticCircleHits[0];
    EXPECT_EQ(hit.contactPosition, body.object.oldPosition);
    EXPECT_EQ(hit.id, (3u << 24) | (535u + fixed.primitive.id));
    EXPECT_EQ(hit.normal[0], Vector2D(-1, 0));
  }
}

// The object rises from y = 5 to y = 8 while both statics lie at y = 0 or lower, so the sweeps run
// to their end without storing anything.
TEST_F(StaticTestsTest, MovingWithoutTouchingLeavesNoRecord) {
  Body body;
  body.Segment({2, 0}, {-2, 0}, 100).Circle({0, 0}, 1.0f, 101).Move({0, 5}, {3, 8});
  StaticSegment floor({-5, 0}, {5, 0}, 44);
  StaticCircle ball({0, -3}, 1.0f);
  TestMovingStaticSegment(body.object, floor.primitive, &kLayer);
  TestMovingStaticCircle(body.object, ball.primitive, &kLayer);
  EXPECT_EQ(body.Results().staticLineSegmentHits.Used(), 0);
  EXPECT_EQ(body.Results().staticCircleHits.Used(), 0);
}

// At rest, crossings and collinear overlaps both count, and the normal is the static segment's
// front for every point. A collinear overlap gives two points, so three of them make six for four
// slots: the third pair replaces the second, which is why id 101 is absent from the expected list.
TEST_F(StaticTestsTest, IdleObjectAgainstStaticSegment) {
  struct Case {
    const char* name;
    std::vector<std::pair<Vector2D, Vector2D>> segments;
    int points;
    std::vector<std::uint32_t> ids;  // myLineSegmentUserId per slot
  };
  const Case cases[] = {
      {"one crossing", {{{0, -1}, {0, 1}}}, 1, {100}},
      {"two crossings", {{{0, -1}, {0, 1}}, {{1, -1}, {1, 1}}}, 2, {100, 101}},
      {"three collinear overlaps", {{{-4, 0}, {-3, 0}}, {{-1, 0}, {0, 0}}, {{2, 0}, {3, 0}}}, 4, {100, 100, 102, 102}},
      {"nothing touches", {{{0, 1}, {0, 2}}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body body;
    std::uint32_t id = 100;
    for (const auto& s : c.segments) body.Segment(s.first, s.second, id++);
    body.Rest({0, 0});
    StaticSegment floor({-5, 0}, {5, 0}, 44);
    TestIdleStaticSegment(body.object, floor.primitive, &kLayer);
    CheckRecords(body.object);
    ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), c.points ? 1 : 0);
    if (!c.points) continue;
    const LNS_C& hit = body.Results().staticLineSegmentHits[0];
    EXPECT_EQ(hit.numberOfIntersectedPoints, c.points);
    for (int i = 0; i < c.points; ++i) {
      EXPECT_EQ(hit.normal[i], Vector2D(0, 1));
      EXPECT_EQ(hit.myLineSegmentUserId[i], c.ids[i]) << i;
    }
    EXPECT_EQ(hit.userId, 44u);
    // Only the lower 16 bits are compared, which leaves the layer and zCollision out of this
    // check.
    EXPECT_EQ(hit.id & 0xFFFFu, 3535u + floor.primitive.id);
    EXPECT_EQ(hit.contactPosition, body.object.oldPosition);
  }
}

// Faces are one-sided: a resting circle that cuts a segment round one of its
// ends, its centre behind the face, has come round a corner (a foot on a
// block's top corner cuts the block's side face there) and lies beside the
// side that turns there: the normal runs along the face, out past that end,
// in the pair tests and against statics alike, however deep behind the face
// the centre lies (the head of a player under the left end of an ice
// block's top, made over it, was pressed down by a normal from the end to
// its centre). Every other cut keeps the face's front normal.
TEST_F(StaticTestsTest, ACircleCuttingASegmentRoundItsCornerMeetsTheSideThatTurnsThere) {
  // The count of points follows from where the circle crosses x = 0. For the centre (0.6, 3.8) the
  // crossings are at y = 3.8 - 0.8 = 3, just at the segment's end, and at 4.6, beyond it, so one
  // remains. For (0.9, 3.4) they are near 2.96 and 3.84. That centre is 0.9 behind the face but
  // only 0.4 past the end, and the normal must still run along the face.
  struct Case {
    const char* name;
    Vector2D centre;
    int points;
    Vector2D normal;  // toward the circle
  };
  // The segment runs from (0, -3) to (0, 3): its front normal is (-1, 0).
  const Case cases[] = {
      {"centre in front, cutting once", {-0.5f, 2.5f}, 1, {-1, 0}},
      {"centre in front, cutting twice", {-0.5f, 0}, 2, {-1, 0}},
      {"centre on the line", {0, 0}, 2, {-1, 0}},
      {"centre behind, within the length", {0.5f, 0}, 2, {-1, 0}},
      {"centre in front, beyond the end", {-0.5f, 3.5f}, 1, {-1, 0}},
      {"centre behind, beyond the upper end", {0.6f, 3.8f}, 1, {0, 1}},
      {"centre behind, beyond the lower end", {0.6f, -3.8f}, 1, {0, -1}},
      {"centre deeper behind than past the upper end", {0.9f, 3.4f}, 1, {0, 1}},
      {"centre deeper behind than past the lower end", {0.9f, -3.4f}, 1, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Body a, b;
      a.Segment({0, -3}, {0, 3}, 100).Rest({0, 0});
      b.Circle({0, 0}, 1.0f, 300).Rest(c.centre);
      // The circle is passed first, so its own record receives the entry, and the normal points
      // toward the circle.
      ASSERT_TRUE(TestIdleCirclesSegments(b.object, a.object));
      const auto& entry = b.UnderConstruction().lineSegments[0];
      EXPECT_EQ(entry.numberOfIntersectedPoints, c.points);
      EXPECT_NEAR(entry.normal[0].x, c.normal.x, 1e-5f);
      EXPECT_NEAR(entry.normal[0].y, c.normal.y, 1e-5f);
      // The segment's own test gives the segment the opposite normal.
      Body a2, b2;
      // A fresh pair of bodies keeps the first call's entries out of the lists, so index 0 is the
      // result of this call alone.
      a2.Segment({0, -3}, {0, 3}, 100).Rest({0, 0});
      b2.Circle({0, 0}, 1.0f, 300).Rest(c.centre);
      ASSERT_TRUE(TestIdleSegmentsCircles(a2.object, b2.object));
      EXPECT_NEAR(a2.UnderConstruction().circles[0].normal[0].x, -c.normal.x, 1e-5f);
      EXPECT_NEAR(a2.UnderConstruction().circles[0].normal[0].y, -c.normal.y, 1e-5f);
    }
    {
      Body body;
      body.Circle({0, 0}, 1.0f, 300).Rest(c.centre);
      StaticSegment wall({0, -3}, {0, 3}, 44);
      // The same circle against a static segment with the same end points has to give the same
      // count and normal, which keeps the two paths in step.
      TestIdleStaticSegment(body.object, wall.primitive, &kLayer);
      ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), 1);
      const LNS_C& hit = body.Results().staticLineSegmentHits[0];
      EXPECT_EQ(hit.numberOfIntersectedPoints, c.points);
      EXPECT_NEAR(hit.normal[0].x, c.normal.x, 1e-5f);
      EXPECT_NEAR(hit.normal[0].y, c.normal.y, 1e-5f);
    }
  }
}

TEST_F(StaticTestsTest, IdleCirclesAgainstStatics) {
  {
    SCOPED_TRACE("circle cutting a static segment twice");
    Body body;
    // With its centre 0.5 above the floor the circle crosses it at x = -0.866 and x = 0.866. Both
    // points come from one circle, so its id appears in both slots.
    body.Circle({0, 0}, 1.0f, 100).Rest({0, 0.5f});
    StaticSegment floor({-5, 0}, {5, 0}, 44);
    TestIdleStaticSegment(body.object, floor.primitive, &kLayer);
    ASSERT_EQ(body.Results().staticLineSegmentHits.Used(), 1);
    const LNS_C& hit = body.Results().staticLineSegmentHits[0];
    EXPECT_EQ(hit.numberOfIntersectedPoints, 2);
    EXPECT_EQ(hit.normal[0], Vector2D(0, 1));
    EXPECT_EQ(hit.normal[1], Vector2D(0, 1));
    EXPECT_EQ(hit.myCircleUserId[0], 100u);
    EXPECT_EQ(hit.myCircleUserId[1], 100u);
  }
  {
    SCOPED_TRACE("circle touching a static circle from outside");
    Body body;
    // The centres are exactly 2 apart, the sum of the radii, so the two circles share one point.
    // This pins touching as a contact at rest.
    body.Circle({0, 0}, 1.0f, 100).Rest({0, 2});
    StaticCircle fixed({0, 0}, 1.0f);
    TestIdleStaticCircle(body.object, fixed.primitive, &kLayer);
    ASSERT_EQ(body.Results().staticCircleHits.Used(), 1);
    const CIR_C& hit = body.Results().staticCircleHits[0];
    EXPECT_EQ(hit.numberOfIntersectedPoints, 1);
    EXPECT_EQ(hit.normal[0], Vector2D(0, 1));
    EXPECT_EQ(hit.contactPoint[0], Vector2D(0, 1));
  }
}

// ---------------------------------------------------------------------------
// Bad input and repeatability.

TEST_F(NarrowPhaseTest_, BadInputEndsEveryTest) {
  // No hits are predicted for these inputs. What is required is that each call returns, even when
  // distances or lengths become NaN, infinite or zero, and that the records still pass their
  // check.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Vector2D from, to;
    float radius;
    Vector2D segmentEnd;
  };
  const Case cases[] = {
      {"NaN position", {nan, 0}, {0, nan}, 1.0f, {2, 0}},
      {"infinite position", {0, 0}, {inf, -inf}, 1.0f, {2, 0}},
      {"infinite start", {-inf, 0}, {0, 0}, 1.0f, {2, 0}},
      {"zero-length segment, zero radius", {0, 3}, {0, -1}, 0.0f, {-2, 0}},
      {"zero-length segment at rest on the floor", {-2, 0}, {-2, 0}, 0.0f, {-2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The partner is tried both at rest and moving, so that the idle and the swept paths see the
    // bad values. For the same reason updateOnIdle is set on a, whose last case does not move.
    for (int otherMoves = 0; otherMoves < 2; ++otherMoves) {
      Body a, b;
      a.Segment({-2, 0}, c.segmentEnd, 100).Circle({0, 0}, c.radius, 101).Thickness(0.5f).Move(c.from, c.to);
      a.object.updateOnIdle = 1;
      b.Segment({-10, 0}, {10, 0}, 200).Circle({0, -1}, c.radius, 201).Thickness(0.5f);
      if (otherMoves) {
        b.Move({0, 0}, {0.5f, 0});
      } else {
        b.Rest({0, 0});
      }
      TestGeometricPair(a.object, b.object, kLayer);
      // The pair is also run in reverse order, because the dispatcher treats its first and second
      // object differently.
      TestGeometricPair(b.object, a.object, kLayer);
      TestRectanglePair(a.object, b.object, kLayer);
      StaticSegment floor({-5, 0}, {5, 0}, 44);
      StaticCircle ball({0, -1}, c.radius);
      TestMovingStaticSegment(a.object, floor.primitive, &kLayer);
      // This call also passes a null layer pointer, which the static tests have to accept.
      TestMovingStaticCircle(a.object, ball.primitive, nullptr);
      TestIdleStaticSegment(a.object, floor.primitive, &kLayer);
      TestIdleStaticCircle(a.object, ball.primitive, &kLayer);
      CheckRecords(a.object, false);
      CheckRecords(b.object, false);
    }
  }
}

// The scene mixes moving, turning and resting objects with a static segment, and the raw result
// bytes are compared. That catches values left unset in a record, which a check of single fields
// could miss.
TEST_F(NarrowPhaseTest_, SameSceneSameBytes) {
  ExpectDeterministic([] {
    // The serial number of a static segment goes into the id of its hits. Without this reset a
    // second run would get another number and the bytes would differ for that reason alone.
    StaticCollisionLineSegment::ResetSerialCounter();
    Body a, b, c;
    a.Segment({2, 0}, {-2, 0}, 100).Segment({2, 0}, {2, 2}, 101).Circle({0, 1}, 0.75f, 102).Move({0, 4}, {1.5f, -1},
                                                                                                     0.0f, 7.0f);
    b.Segment({-10, 0}, {10, 0}, 200).Circle({3, 0.5f}, 1.0f, 201).Move({0, 0}, {0.5f, 0.25f}, 0.0f, -3.0f);
    c.Circle({0, 0}, 1.0f, 300).Rest({-1, 2});
    c.object.updateOnIdle = 1;
    TestGeometricPair(a.object, b.object, kLayer);
    TestGeometricPair(a.object, c.object, kLayer);
    TestGeometricPair(c.object, b.object, kLayer);
    StaticSegment floor({-5, -0.5f}, {5, -0.5f}, 44);
    TestMovingStaticSegment(a.object, floor.primitive, &kLayer);
    TestMovingStaticSegment(b.object, floor.primitive, &kLayer);
    CheckRecords(a.object);
    CheckRecords(b.object);
    CheckRecords(c.object);
    // A scene without contacts would compare equal without proving anything, so at least one hit
    // is required before the bytes are returned.
    EXPECT_TRUE(a.Results().HasHits());
    return std::vector<CollisionTest::Bytes>{ResultBytes(a.object), ResultBytes(b.object), ResultBytes(c.object)};
  });
}

}  // namespace

/*
 * Pins down how a DynamicObject turns a pose and a collision frame into world-space shapes, and
 * how it is copied, saved and loaded. The usual path is to attach an actor with AddCollisionData,
 * set the pose, flip flags or frame, call Update and read the results. The sub-step bound
 * MaximumInterpolationValue is a global that limits Update and also travels in saved records, so
 * tests that depend on it set it first. The last test leaves the shapes out and compares the pose
 * functions with matrices built from scratch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "collision2d/Collision_DynamicObject.h"
#include "math/Math_Matrix3x3.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::LoadAll;
using CollisionTest::SaveBytes;
using CollisionTest::TryLoad;

// Offsets in a dynamic-object record.
constexpr std::size_t kMaximumStepsOffset = 12;
// These offsets are tied to the saved layout and must move with it, or the bad-record cases would
// patch other fields.
constexpr std::size_t kCandidateCapacityOffset = 396;
constexpr std::size_t kCandidateCountOffset = 400;

// Animation 0: frame 0 with three segments, a circle and a hot spot; frame 1
// with two segments. Animation 1: one frame without shapes.
struct TestActor {
  // The frames are declared first and so destroyed last, after the animations and the actor that
  // were given their addresses.
  CollisionFrame rich, small, bare;
  CollisionAnimation walk, idle;
  CollisionActor actor;
  TestActor() {
    rich.SetBoundingRectangle(HvxRect(10, -4, 6, 0), true);
    rich.AddLineSegment({1, 2}, {3, 4}, 11, true);
    rich.AddLineSegment({20, 0}, {20, 5}, 12, true);
    rich.AddLineSegment({-1, 0}, {1, 0}, 13, true);
    rich.AddCircle({20, 0}, 2, 21, true);
    rich.AddHotSpot({20, 0}, true);
    small.SetBoundingRectangle(HvxRect(2, 0, 2, 0), true);
    small.AddLineSegment({0, 0}, {0, 1}, 14, true);
    small.AddLineSegment({0, 1}, {1, 1}, 15, true);
    bare.SetBoundingRectangle(HvxRect(1, 0, 1, 0), false);
    walk.AddCollisionFrame(&rich);
    walk.AddCollisionFrame(&small);
    idle.AddCollisionFrame(&bare);
    actor.AddCollisionAnimation(&walk);
    actor.AddCollisionAnimation(&idle);
  }
};

class DynamicObjectTest : public CollisionTest::GlobalsFixture {
protected:
  TestActor shapes;
};

TEST_F(DynamicObjectTest, MovedFlagAndSubStepCounts) {
  struct Case {
    const char* name;
    Math::Vector2D move;
    float turn;
    std::int32_t maximum;
    std::uint8_t moved;
    std::int32_t steps;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"resting", {0, 0}, 0, 20, 0, 1},
      {"2.4 units", {2.4f, 0}, 0, 20, 1, 2},
      {"2.5 units", {2.5f, 0}, 0, 20, 1, 3},
      {"(3,4) and 10.2 degrees", {3, 4}, 10.2f, 20, 1, 10},
      {"0.4 units", {0.4f, 0}, 0, 20, 1, 1},
      {"500 units", {500, 0}, 0, 20, 1, 20},
      {"500 units, bound 12", {0, -500}, 0, 12, 1, 12},
      {"7.4 units and 2 degrees", {0, 7.4f}, 2, 20, 1, 7},
      {"3 units and 7.6 degrees", {3, 0}, 7.6f, 20, 1, 8},
      {"turn only", {0, 0}, -4.5f, 20, 1, 5},
      {"NaN turn", {0, 0}, nan, 20, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaximumInterpolationValue = c.maximum;
    DynamicObject object;
    object.AddCollisionData(&shapes.actor, 0, 0);
    object.oldPosition = {10, 20};
    object.position = object.oldPosition + c.move;
    object.oldOrientation = 30;
    object.orientation = 30 + c.turn;
    object.Update();
    EXPECT_EQ(object.moved, c.moved);
    EXPECT_EQ(object.interpolationSteps, c.steps);
    const float inverse = 1.0f / static_cast<float>(c.steps);
    EXPECT_EQ(object.stepDeltaPosition, object.deltaPosition * inverse);
    EXPECT_EQ(object.deltaPosition, object.position - object.oldPosition);
  }
}

TEST_F(DynamicObjectTest, FlipFlagsSelectTheVariant) {
  struct Case {
    std::uint8_t h, v;
    FlipVariant variant;
  };
  const Case cases[] = {{0, 0, kNoFlip}, {1, 1, kHVFlip}, {1, 0, kHFlip}, {0, 1, kVFlip}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.h) << int(c.v));
    DynamicObject object;
    object.AddCollisionData(&shapes.actor, 0, 0);
    object.SetCurrentCollisionFrame(0, 0, c.h, c.v);
    object.Update();
    EXPECT_EQ(object.localBoundingRectangle, shapes.rich.GetRectangle(c.variant));
    EXPECT_EQ(object.currentBoundingRectangle, shapes.rich.GetRectangle(c.variant));  // at the origin, unturned
    for (std::size_t i = 0; i < 3; ++i) {
      const Math::LineSegment2D& expected = shapes.rich.lineSegments[i]->GetVariant(c.variant);
      // Addresses are compared here, not values: the object refers to the frame's own variant
      // instead of a copy, so the frame has to outlive that use.
      EXPECT_EQ(object.localLineSegments[i], &expected);
      EXPECT_EQ(object.currentLineSegments[i].points[0], expected.points[0]);
      EXPECT_EQ(object.currentLineSegments[i].points[1], expected.points[1]);
    }
    EXPECT_EQ(object.currentCircles[0].center, shapes.rich.circles[0]->GetVariant(c.variant).center);
    EXPECT_EQ(object.GetCurrentHotSpot(0), shapes.rich.hotSpots[0]->GetVariant(c.variant));
  }
}

void ExpectNear(const Math::Vector2D& actual, const Math::Vector2D& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// Seen from the centre (10, 0), the point (20, 0) lies at (10, 0), turns to (0, 10) and ends at
// (10, 10). About the origin it would end at (0, 20), so the checks tell the two pivots apart.
TEST_F(DynamicObjectTest, ShapesTurnAboutTheCentreRectanglesAboutTheOrigin) {
  DynamicObject object;
  object.AddCollisionData(&shapes.actor, 0, 0);
  object.center = {10, 0};
  object.oldOrientation = 0;
  object.orientation = 90;
  object.Update();
  // Object-space (20, 0) lands at (10, 10) at the new pose.
  ExpectNear(object.currentLineSegments[1].points[0], {10, 10});
  ExpectNear(object.currentCircles[0].center, {10, 10});
  EXPECT_EQ(object.currentCircles[0].radius, 2.0f);
  ExpectNear(object.GetCurrentHotSpot(0), {10, 10});
  // At the old pose (unturned) nothing moved.
  ExpectNear(object.oldLineSegments[1].points[0], {20, 0});
  // The rectangle turns about the local origin: top 10, left -4, right 6,
  // bottom 0 becomes left -10, right 0, bottom -4, top 6.
  EXPECT_NEAR(object.currentBoundingRectangle.left, -10, 1e-4f);
  EXPECT_NEAR(object.currentBoundingRectangle.right, 0, 1e-4f);
  EXPECT_NEAR(object.currentBoundingRectangle.bottom, -4, 1e-4f);
  EXPECT_NEAR(object.currentBoundingRectangle.top, 6, 1e-4f);
  EXPECT_EQ(object.oldBoundingRectangle, HvxRect(10, -4, 6, 0));
  // The swept rectangle encloses both poses: its top is the larger of 10 and 6, its left the
  // smaller of -4 and -10.
  EXPECT_EQ(object.sweptBoundingRectangle.top, 10.0f);
  EXPECT_NEAR(object.sweptBoundingRectangle.left, -10, 1e-4f);
}

TEST_F(DynamicObjectTest, PositionsAreGivenForThePivot) {
  DynamicObject object;
  object.SetCenter({10, 0});
  object.SetPosition({15, 5});
  // position is the given pivot point less the centre, (15, 5) - (10, 0). The new centre (4, 4)
  // below therefore shifts position to (11, 1).
  EXPECT_EQ(object.position, Math::Vector2D(5, 5));
  object.SetCenter({4, 4});  // the pivot's world position stays
  EXPECT_EQ(object.position + object.center, Math::Vector2D(15, 5));
  object.SetOldPosition({4, 4});
  EXPECT_EQ(object.oldPosition, Math::Vector2D(0, 0));
}

// The lists are sized for the actor's richest frame and keep that length when a smaller frame is
// chosen. After the switch to two segments, entry 2 still holds the earlier frame's pointer and
// its world position from before the move, so readers should go by GetLineSegments, which covers
// the current frame only.
TEST_F(DynamicObjectTest, ShapeListsNeverShrink) {
  DynamicObject object;
  object.AddCollisionData(&shapes.actor, 0, 0);
  ASSERT_EQ(object.currentLineSegments.size(), 3u);  // the richest frame
  ASSERT_EQ(object.currentCircles.size(), 1u);
  object.Update();
  const Math::LineSegment2D* third = object.localLineSegments[2];
  const Math::LineSegment2D thirdWorld = object.currentLineSegments[2];
  object.SetCurrentCollisionFrame(0, 1, 0, 0);
  object.position = {50, 0};
  object.Update();
  EXPECT_EQ(object.GetCurrentCollisionFrame(), &shapes.small);
  EXPECT_EQ(object.localLineSegments.size(), 3u);
  EXPECT_EQ(object.localLineSegments[2], third);
  EXPECT_EQ(object.currentLineSegments.size(), 3u);
  EXPECT_EQ(object.currentLineSegments[2].points[0], thirdWorld.points[0]);
  EXPECT_EQ(object.currentLineSegments[0].points[0], Math::Vector2D(50, 0));
  EXPECT_EQ(object.GetLineSegments().size(), 2u);
}

TEST_F(DynamicObjectTest, MissingFrameEndsTheUpdate) {
  DynamicObject object;
  object.AddCollisionData(&shapes.actor, 0, 0);
  object.collisionResults.CommitStaticCircleHit();
  // The actor has two animations, so index 5 finds no frame. Update then ends before it sets moved
  // or clears the results: the 3-unit move goes unnoticed and the committed hit stays.
  object.SetCurrentCollisionFrame(5, 0, 0, 0);
  object.position = {3, 0};
  object.Update();
  EXPECT_EQ(object.GetCurrentCollisionFrame(), nullptr);
  EXPECT_EQ(object.moved, 0);
  EXPECT_EQ(object.collisionResults.staticCircleHits.Used(), 1);
  EXPECT_TRUE(object.GetLineSegments().empty());

  DynamicObject noActor;
  noActor.Update();
  EXPECT_EQ(noActor.GetCurrentCollisionFrame(), nullptr);
}

TEST_F(DynamicObjectTest, UpdateClearsResultsAndCandidates) {
  DynamicObject object;
  object.AddCollisionData(&shapes.actor, 0, 0);
  object.collisionResults.CommitGeometricHit();
  object.AddCandidate(4);
  object.Update();
  EXPECT_FALSE(object.collisionResults.HasHits());
  EXPECT_EQ(object.GetCandidateCount(), 0);
}

TEST_F(DynamicObjectTest, PostUpdateAndResetOldPose) {
  DynamicObject object;
  object.AddCollisionData(&shapes.actor, 0, 0);
  object.position = {7, 8};
  object.orientation = 90;
  object.Update();
  object.PostUpdate();
  EXPECT_EQ(object.oldPosition, Math::Vector2D(7, 8));
  EXPECT_EQ(object.oldOrientation, 90.0f);

  object.position = {100, 0};
  object.orientation = 0;
  // ResetOldPose also zeroes the deltas and moves the current rectangle at once, without an
  // Update: at (100, 0), left -4 and right 6 become 96 and 106. The jump therefore does not count
  // as movement in the Update that follows.
  object.ResetOldPose();
  EXPECT_EQ(object.oldPosition, Math::Vector2D(100, 0));
  EXPECT_EQ(object.oldOrientation, 0.0f);
  EXPECT_EQ(object.deltaPosition, Math::Vector2D(0, 0));
  EXPECT_EQ(object.deltaOrientation, 0.0f);
  EXPECT_EQ(object.currentBoundingRectangle, HvxRect(10, 96, 106, 0));
  object.Update();
  EXPECT_EQ(object.moved, 0);
}

TEST_F(DynamicObjectTest, CandidatesGrowByFiveAndStayUnique) {
  DynamicObject object;
  EXPECT_EQ(object.GetCandidateCapacity(), 5);
  for (std::uint32_t slot = 1; slot <= 4; ++slot) object.AddCandidate(slot);
  object.AddCandidate(2);
  EXPECT_EQ(object.GetCandidateCount(), 4);
  EXPECT_EQ(object.GetCandidateCapacity(), 5);
  // The fifth candidate fills the list, and the capacity grows at that moment, not with the sixth.
  // The count so stays below the capacity, which loading also demands.
  object.AddCandidate(5);
  EXPECT_EQ(object.GetCandidateCount(), 5);
  EXPECT_EQ(object.GetCandidateCapacity(), 10);
}

TEST_F(DynamicObjectTest, ZCollisionAndHotSpotBounds) {
  DynamicObject object;
  object.SetZCollision(255);
  EXPECT_EQ(object.GetZCollision(), 254);
  object.SetZCollision(200);
  EXPECT_EQ(object.GetZCollision(), 200);
  object.AddCollisionData(&shapes.actor, 0, 0);
  object.Update();
  // The frame's one hot spot is at (20, 0), so (0, 0) shows that an index past the end yields the
  // zero point.
  EXPECT_EQ(object.GetCurrentHotSpot(1), Math::Vector2D(0, 0));  // index == count
}

TEST_F(DynamicObjectTest, SetCollisionActorReplacesTheWorldShapes) {
  DynamicObject object;
  object.AddCollisionData(&shapes.actor, 0, 0);
  object.AddCollisionData(&shapes.actor, 0, 0);  // appends
  EXPECT_EQ(object.currentLineSegments.size(), 6u);
  object.SetCollisionActor(&shapes.actor, 1, 0);
  // There are three entries although the chosen frame has no segments, because the length follows
  // the richest frame of the whole actor. The step rectangle below is also set without an Update.
  EXPECT_EQ(object.currentLineSegments.size(), 3u);
  EXPECT_EQ(object.GetCurrentCollisionFrame(), &shapes.bare);
  EXPECT_EQ(object.stepBoundingRectangle, HvxRect(1, 0, 1, 0));
}

TEST_F(DynamicObjectTest, CopyTakesSettingsAndStartsAtFrameZero) {
  DynamicObject source;
  source.AddCollisionData(&shapes.actor, 0, 0);
  source.SetSlot(7);
  source.SetOwner(1234);
  source.SetZCollision(9);
  source.SetCanCollid(3, 1);
  source.SetCollisionType(1);
  source.SetCurrentCollisionFrame(0, 1, 1, 0);
  source.position = {4, 5};
  source.AddCandidate(8);
  source.collisionResults.CommitBoundingRectangleHit();
  std::unique_ptr<DynamicObject> copy(source.Clone());
  EXPECT_EQ(copy->GetSlot(), 0u);
  EXPECT_EQ(copy->GetOwner(), 1234u);
  EXPECT_EQ(copy->GetKind(), kKindDynamicObject);
  EXPECT_EQ(copy->GetZCollision(), 9);
  EXPECT_EQ(copy->GetCanCollid(3), 1);
  EXPECT_EQ(copy->GetCollisionType(), 1);
  EXPECT_EQ(copy->position, Math::Vector2D(4, 5));
  EXPECT_EQ(copy->GetCandidates(), source.GetCandidates());
  EXPECT_FALSE(copy->collisionResults.HasHits());
  // The frame pointer starts at frame 0 although frameIndex and hFlip keep the source's values, so
  // the pointer and the index disagree right after copying.
  EXPECT_EQ(copy->GetCurrentCollisionFrame(), &shapes.rich);
  EXPECT_EQ(copy->frameIndex, 1u);
  EXPECT_EQ(copy->hFlip, 1);
  EXPECT_EQ(copy->currentLineSegments.size(), 3u);
}

// A busy object: updated, with candidates and hits.
void MakeBusy(DynamicObject& object, CollisionActor& actor) {
  object.AddCollisionData(&actor, 0, 0);
  object.SetSlot(3);
  object.SetZCollision(12);
  object.SetCanCollid(0, 1);
  object.SetCanCollid(254, 1);
  object.SetCanCollid(255, 1);  // not streamed
  object.SetCollisionThickness(0.5f);
  object.SetCurrentCollisionFrame(0, 0, 1, 1);
  object.position = {30, 40};
  object.orientation = 12;
  object.Update();
  // Candidates and hits are added after Update, which would clear them. Six candidates pass the
  // growth at five, so the capacity is 10.
  for (std::uint32_t slot = 1; slot <= 6; ++slot) object.AddCandidate(slot);
  object.collisionResults.staticLineSegmentHits.UnderConstruction().userId = 5;
  object.collisionResults.CommitStaticLineSegmentHit();
  object.cellRange = {1, 2, 3, 4};
}

TEST_F(DynamicObjectTest, SaveLoadSaveGivesIdenticalBytesAndRestoresTheBound) {
  DynamicObject busy;
  MakeBusy(busy, shapes.actor);
  MaximumInterpolationValue = 12;
  const Bytes first = SaveBytes(busy);
  // The record holds the bound 12. Changing the global first shows that loading puts 12 back, and
  // the second save needs that value to match the first byte for byte.
  MaximumInterpolationValue = 20;

  DynamicObject loaded{DynamicObject::LoadTag()};
  ASSERT_TRUE(LoadAll(loaded, first));
  EXPECT_EQ(MaximumInterpolationValue, 12);
  EXPECT_EQ(SaveBytes(loaded), first);
  // The actor pointer does not come back with the record, so the caller has to attach the actor
  // again. The flip flags do come back, which is why the later update selects the kHVFlip variant.
  EXPECT_EQ(loaded.GetCollisionActor(), nullptr);
  EXPECT_EQ(loaded.GetOwner(), 0u);
  EXPECT_EQ(loaded.GetCanCollid(255), 0);
  EXPECT_EQ(loaded.localLineSegments.size(), 3u);
  EXPECT_EQ(loaded.GetCandidateCapacity(), 10);
  EXPECT_EQ(loaded.collisionResults.staticLineSegmentHits[0].userId, 5u);

  // Attached again, the loaded object updates like the original.
  loaded.AddCollisionData(&shapes.actor, 0, 0);
  loaded.Update();
  EXPECT_EQ(loaded.localLineSegments[0], &shapes.rich.lineSegments[0]->GetVariant(kHVFlip));
}

TEST_F(DynamicObjectTest, BadRecordsFailAndChangeNothing) {
  DynamicObject busy;
  MakeBusy(busy, shapes.actor);
  const Bytes good = SaveBytes(busy);
  auto with = [&](std::size_t offset, std::int32_t value) {
    Bytes b = good;
    CollisionTest::PutI32(b, offset, value);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The busy object has capacity 10, so counts of 10 and 11 are both refused: a loaded list must
  // keep a free entry. The sub-step bound is refused at 0 and 1 as well as when huge.
  const Case cases[] = {
      {"zero sub-step bound", with(kMaximumStepsOffset, 0)},
      {"sub-step bound 1", with(kMaximumStepsOffset, 1)},
      {"huge sub-step bound", with(kMaximumStepsOffset, 0x7FFFFFFF)},
      {"wrong kind", with(0, 2)},
      {"slot beyond the id range", with(16, 56001)},
      {"candidate count equal to capacity", with(kCandidateCountOffset, 10)},
      {"candidate count beyond capacity", with(kCandidateCountOffset, 11)},
      {"huge candidate capacity", with(kCandidateCapacityOffset, 0x7FFFFFFF)},
      {"huge local list", with(90, 0x7FFFFFFF)},
      {"truncated", Bytes(good.begin(), good.end() - 1)},
      {"truncated in the results", Bytes(good.begin(), good.end() - 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaximumInterpolationValue = kDefaultMaximumInterpolationValue;  // as busy was made
    DynamicObject target;
    // The move to (30, 40) is 50 units long, so a bound below 50 decides the step count. The
    // target has to be built under the same bound as busy, or the final byte comparison could
    // differ.
    MakeBusy(target, shapes.actor);
    // A failed load must leave the global at 17, even when the record breaks off in the results,
    // far behind the bound at offset 12. Both saves below then write the same bound.
    MaximumInterpolationValue = 17;
    EXPECT_FALSE(TryLoad(target, c.bytes));
    EXPECT_EQ(MaximumInterpolationValue, 17);
    EXPECT_EQ(target.GetCollisionActor(), &shapes.actor);
    EXPECT_EQ(SaveBytes(target), SaveBytes(busy));
  }
}

}  // namespace

namespace {

// Equal bit patterns; a NaN matches any NaN (which payload an operation
// passes on may depend on how the compiler orders its operands).
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }
bool SameBits(const Math::Vector2D& a, const Math::Vector2D& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

}  // namespace

// The pose functions keep the last matrix they built. Asked in an order that
// revisits fractions, after each pose field changes, and at fractions whose
// angles differ only in sign or are not numbers, every answer must be the
// bits of the matrix built afresh from the same inputs.
TEST(DynamicObjectPose, EveryAnswerEqualsAFreshlyBuiltMatrix) {
  DynamicObject object;
  const Math::Vector2D point(1.5f, -0.25f);
  auto fresh = [&](const Math::Vector2D& translation, float degrees) {
    return (Math::TranslationMatrix3x3(translation) * Math::RotationMatrix3x3(degrees)) * point;
  };
  auto check = [&](float t) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(SameBits(object.PositionAt(point, t),
                         fresh(object.oldPosition + object.deltaPosition * t,
                               object.oldOrientation + object.deltaOrientation * t)));
    EXPECT_TRUE(SameBits(object.MotionAt(point, t), fresh(object.deltaPosition * t, object.deltaOrientation * t)));
    // The inverse motion negates the shift and the angle but keeps the order: turn first, then
    // shift.
    EXPECT_TRUE(SameBits(object.InverseMotionAt(point, t),
                         fresh(-(object.deltaPosition * t), -(object.deltaOrientation * t))));
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Repeats ask for the pose just built, and going back to 0.25 after 1.0 asks for an earlier one.
  // 0.0 and -0.0 compare equal yet can give zeros of different sign, and NaN never equals itself,
  // so matching cached fractions with == could return the wrong zero and would never find a NaN.
  const float fractions[] = {0.0f, 0.25f, 0.25f, 1.0f, 0.25f, -0.0f, 0.0f, nan, nan, 0.5f};
  const std::function<void()> changes[] = {
      [] {},
      [&] { object.oldPosition = Math::Vector2D(3.0f, -2.0f); },
      [&] { object.oldPosition.y = 4.0f; },
      [&] { object.deltaPosition = Math::Vector2D(0.5f, 7.0f); },
      [&] { object.oldOrientation = 30.0f; },
      [&] { object.deltaOrientation = -45.0f; },
      [&] { object.oldOrientation = -0.0f; },
      [&] { object.deltaOrientation = 0.0f; },
      [&] { object.oldPosition = Math::Vector2D(-0.0f, 0.0f); },
  };
  for (const auto& change : changes) {
    // The changes build up, each on the pose left by those before. The fields are written
    // directly, with no call that could announce it, so a stale matrix has to be recognised from
    // the inputs themselves, even when only y has changed.
    change();
    for (float t : fractions) check(t);
  }
  // Pair test after pair test asks for every sub-step's poses again; more
  // poses than the cache holds must still all come out right.
  object.oldOrientation = 10.0f;
  object.deltaOrientation = 33.0f;
  // One pass asks for 21 fractions and then 51, with the tenths in both. The later passes ask
  // again for poses that the first one built and that may have been pushed out since.
  for (int pass = 0; pass < 3; ++pass) {
    for (int steps : {20, 50}) {
      for (int k = 0; k <= steps; ++k) check(static_cast<float>(k) / static_cast<float>(steps));
    }
  }
}

/*
 * Checks how collision shapes are mirrored, how many bytes they take when saved, and how a whole
 * actor survives saving and loading. The flip tests build one frame and compare its variants with
 * hand-worked coordinates. The stream tests share BuiltActor: one reloads its bytes, the other
 * damages them and expects loading to fail with the target still empty. Expected sizes and patched
 * offsets both depend on the record layout, so a layout change has to be carried into both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "collision2d/Collision_CollisionActor.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::LoadAll;
using CollisionTest::SaveBytes;
using CollisionTest::TryLoad;

void ExpectSegment(const Math::LineSegment2D& s, Math::Vector2D a, Math::Vector2D b) {
  EXPECT_EQ(s.points[0], a);
  EXPECT_EQ(s.points[1], b);
}

TEST(ActorTest, RectangleFlipVariants) {
  CollisionFrame frame;
  frame.SetBoundingRectangle(HvxRect(10, -4, 6, 0), true);
  EXPECT_EQ(frame.GetRectangle(kNoFlip), HvxRect(10, -4, 6, 0));
  // Rectangles are given as top, left, right, bottom. A horizontal flip negates left and right and
  // swaps them, so -4 and 6 become -6 and 4; a vertical flip does the same to top and bottom, so
  // 10 and 0 become 0 and -10.
  EXPECT_EQ(frame.GetRectangle(kHFlip), HvxRect(10, -6, 4, 0));
  EXPECT_EQ(frame.GetRectangle(kVFlip), HvxRect(0, -4, 6, -10));
  EXPECT_EQ(frame.GetRectangle(kHVFlip), HvxRect(0, -6, 4, -10));

  frame.SetBoundingRectangle(HvxRect(10, -4, 6, 0), false);
  for (int v = 0; v < kFlipVariantCount; ++v) EXPECT_EQ(frame.GetRectangle(FlipVariant(v)), HvxRect(10, -4, 6, 0));
}

TEST(ActorTest, ShapeFlipVariants) {
  CollisionFrame frame;
  frame.AddLineSegment({1, 2}, {3, 4}, 42, true);
  frame.AddCircle({1, 2}, 3, 43, true);
  frame.AddHotSpot({1, 2}, true);
  frame.AddLineSegment({1, 2}, {3, 4}, 44, false);

  const DynamicCollisionLineSegment& s = *frame.lineSegments[0];
  EXPECT_EQ(s.GetUserId(), 42u);
  ExpectSegment(s.GetVariant(kNoFlip), {1, 2}, {3, 4});
  // All three flips also swap the end points: (3, 4) becomes (-3, -4) and comes first, so the
  // order of the points matters in these checks.
  ExpectSegment(s.GetVariant(kHVFlip), {-3, -4}, {-1, -2});
  ExpectSegment(s.GetVariant(kHFlip), {-3, 4}, {-1, 2});
  ExpectSegment(s.GetVariant(kVFlip), {3, -4}, {1, -2});
  for (int v = 0; v < kFlipVariantCount; ++v) ExpectSegment(frame.lineSegments[1]->GetVariant(FlipVariant(v)), {1, 2}, {3, 4});

  const DynamicCollisionCircle& c = *frame.circles[0];
  EXPECT_EQ(c.GetUserId(), 43u);
  EXPECT_EQ(c.GetVariant(kHVFlip).center, Math::Vector2D(-1, -2));
  EXPECT_EQ(c.GetVariant(kHFlip).center, Math::Vector2D(-1, 2));
  EXPECT_EQ(c.GetVariant(kVFlip).center, Math::Vector2D(1, -2));
  EXPECT_EQ(c.GetVariant(kVFlip).radius, 3.0f);

  const DynamicCollisionHotSpot& h = *frame.hotSpots[0];
  EXPECT_EQ(h.GetPoint(kHVFlip), Math::Vector2D(-1, -2));
  EXPECT_EQ(h.GetPoint(kHFlip), Math::Vector2D(-1, 2));
  EXPECT_EQ(h.GetPoint(kVFlip), Math::Vector2D(1, -2));

  frame.Clear();
  EXPECT_EQ(frame.GetLineSegmentCount() + frame.GetCircleCount() + frame.GetHotSpotCount(), 0u);
  EXPECT_EQ(frame.GetRectangle(kNoFlip), HvxRect());  // rectangles stay (never set here)
}

TEST(ActorTest, PrimitiveRecordSizes) {
  // 68 is four variants of 16 bytes plus a 4-byte user id, 52 is four circles of 12 bytes plus the
  // id, and 32 is four points of 8 bytes.
  EXPECT_EQ(SaveBytes(DynamicCollisionLineSegment()).size(), 68u);
  EXPECT_EQ(SaveBytes(DynamicCollisionCircle()).size(), 52u);
  EXPECT_EQ(SaveBytes(DynamicCollisionHotSpot()).size(), 32u);  // no user id
}

// Two animations: the first with one rich frame and one empty frame.
struct BuiltActor {
  CollisionFrame frames[3];
  CollisionAnimation animations[2];
  CollisionActor actor;
  BuiltActor() {
    frames[0].SetBoundingRectangle(HvxRect(10, -4, 6, 0), true);
    frames[0].AddLineSegment({1, 2}, {3, 4}, 1, true);
    frames[0].AddLineSegment({0, 0}, {5, 0}, 2, false);
    frames[0].AddCircle({0, 1}, 2, 3, true);
    frames[0].AddHotSpot({7, 8}, true);
    frames[1].SetBoundingRectangle(HvxRect(1, 0, 1, 0), false);
    frames[2].SetBoundingRectangle(HvxRect(2, -1, 1, -2), true);
    frames[2].AddCircle({5, 5}, 1, 9, false);
    animations[0].AddCollisionFrame(&frames[0]);
    animations[0].AddCollisionFrame(&frames[1]);
    animations[1].AddCollisionFrame(&frames[2]);
    actor.AddCollisionAnimation(&animations[0]);
    actor.AddCollisionAnimation(&animations[1]);
  }
};

TEST(ActorTest, ActorRoundTripReproducesEverything) {
  BuiltActor built;
  // The 76 in the sum below is 64 bytes of rectangles plus three 4-byte shape counts, and the
  // whole actor comes to 512 bytes.
  const Bytes first = SaveBytes(built.actor);
  // 4 + (4 + 2 frames) + (4 + 1 frame): frame = 64 + 3 counts + shapes.
  EXPECT_EQ(first.size(), 4u + 4 + (76 + 2 * 68 + 52 + 32) + 76 + 4 + (76 + 52));
  CollisionActor loaded;
  ASSERT_TRUE(LoadAll(loaded, first));
  EXPECT_EQ(SaveBytes(loaded), first);
  ASSERT_EQ(loaded.GetAnimationCount(), 2u);
  const CollisionFrame* frame = loaded.FindFrame(0, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetRectangle(kHVFlip), HvxRect(0, -6, 4, -10));
  ASSERT_EQ(frame->GetLineSegmentCount(), 2u);
  EXPECT_EQ(frame->lineSegments[1]->GetUserId(), 2u);
  EXPECT_EQ(loaded.FindFrame(1, 0)->circles[0]->GetUserId(), 9u);
  // Animation 1 has one frame and the actor has two animations, so both lookups are one past the
  // end and give null.
  EXPECT_EQ(loaded.FindFrame(1, 1), nullptr);
  EXPECT_EQ(loaded.FindFrame(2, 0), nullptr);
}

TEST(ActorTest, BadActorStreamsFailAndAddNothing) {
  BuiltActor built;
  const Bytes good = SaveBytes(built.actor);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes hugeAnimations = good;
  // Offset 0 holds the animation count, 4 the first animation's frame count, and 8 the start of
  // the first frame, whose 64 bytes of rectangles put its segment count at 72.
  CollisionTest::PutI32(hugeAnimations, 0, 0x7FFFFFFF);
  Bytes negativeFrames = good;
  CollisionTest::PutI32(negativeFrames, 4, -1);
  Bytes manySegments = good;
  CollisionTest::PutI32(manySegments, 8 + 64, 1000);  // first frame's segment count
  const Case cases[] = {
      {"truncated", Bytes(good.begin(), good.end() - 1)},
      {"animation count beyond the bytes", hugeAnimations},
      {"negative frame count", negativeFrames},
      {"segment count beyond the bytes", manySegments},
      {"empty", Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new target, so a count of 0 shows that this load added nothing, even when
    // the fault is a missing last byte.
    CollisionActor target;
    EXPECT_FALSE(TryLoad(target, c.bytes));
    EXPECT_EQ(target.GetAnimationCount(), 0u);
  }
}

}  // namespace

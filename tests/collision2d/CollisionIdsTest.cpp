/*
 * Checks how collision ids are packed and resolved, and how collision objects and static
 * primitives are numbered and streamed. An id is split into code, layer and Z, and the code then
 * leads to a kind and a slot. Static circles and segments draw serial numbers from one counter per
 * class, which clones, loads and resets all touch, so the order in which objects are made matters
 * in those tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::LoadAll;
using CollisionTest::SaveBytes;
using CollisionTest::TryLoad;

TEST(CollisionIdTest, MakeAndSplit) {
  // The code sits in the low 16 bits, Z in the next 8 and the layer on top: 2 * 16777216 + 7 *
  // 65536 + 9536 = 34022720.
  const std::uint32_t id = MakeCollisionId(9536, 2, 7);
  EXPECT_EQ(id, 34022720u);
  std::uint32_t code = 0;
  std::uint8_t layer = 0, z = 0;
  SplitCollisionId(id, code, layer, z);
  EXPECT_EQ(code, 9536u);
  EXPECT_EQ(layer, 2);
  EXPECT_EQ(z, 7);
  // The code is not masked when the id is made.
  EXPECT_EQ(MakeCollisionId(0x10000u + 5, 0, 0), 0x10005u);
}

// A code resolves when it lies above the base of its kind and below the next base, and the slot is
// the difference: 3534 - 535 = 2999, while 3535 is itself a base and would be slot 0.
TEST(CollisionIdTest, CodesResolveByHalfOpenRanges) {
  struct Case {
    std::uint32_t code;
    bool names;
    CollisionKind kind;
    std::uint32_t slot;
  };
  const Case cases[] = {
      {0, false, kKindUnset, 0},          {534, false, kKindUnset, 0},
      {535, false, kKindStaticCircle, 0}, {536, true, kKindStaticCircle, 1},
      {3534, true, kKindStaticCircle, 2999}, {3535, false, kKindUnset, 0},
      {3536, true, kKindStaticLineSegment, 1}, {6535, false, kKindUnset, 0},
      {8000, false, kKindUnset, 0},       {8535, false, kKindUnset, 0},
      {8536, true, kKindTileMap, 1},      {9535, false, kKindUnset, 0},
      {9536, true, kKindDynamicObject, 1}, {65535, true, kKindDynamicObject, 56000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CollisionKind kind = kKindUnset;
    std::uint32_t slot = 0;
    EXPECT_EQ(ResolveCollisionCode(c.code, kind, slot), c.names);
    if (c.names) {
      EXPECT_EQ(kind, c.kind);
      EXPECT_EQ(slot, c.slot);
    }
  }
}

TEST(MainCollisionObjectTest, StreamsKindOnlyAndDropsOwner) {
  MainCollisionObject object(kKindTileMap);
  object.SetOwner(static_cast<OwnerValue>(0x123456789ABCull));
  EXPECT_EQ(object.GetOwner(), static_cast<OwnerValue>(0x123456789ABCull));  // pointer-sized
  const Bytes bytes = SaveBytes(object);
  EXPECT_EQ(bytes.size(), 4u);
  MainCollisionObject loaded;
  // A non-zero owner beforehand shows that loading resets the value and does not just leave it
  // alone.
  loaded.SetOwner(5);
  ASSERT_TRUE(LoadAll(loaded, bytes));
  EXPECT_EQ(loaded.GetKind(), kKindTileMap);
  EXPECT_EQ(loaded.GetOwner(), 0u);
}

class StaticPrimitiveTest : public CollisionTest::GlobalsFixture {};

TEST_F(StaticPrimitiveTest, SerialCountersRestartAndContinue) {
  StaticCollisionCircle a, b;
  StaticCollisionLineSegment s;
  EXPECT_EQ(a.GetId(), 1u);
  EXPECT_EQ(b.GetId(), 2u);
  EXPECT_EQ(s.GetId(), 1u);  // a counter per kind
  a.SetShape(new Math::Circle2D({1, 2}, 3));
  // Cloning draws a new serial number, 3 after 1 and 2, and gives the copy a shape of its own, so
  // destroying the copy leaves the source intact.
  std::unique_ptr<StaticCollisionCircle> copy(a.Clone());
  EXPECT_EQ(copy->GetId(), 3u);
  ASSERT_NE(copy->GetShape(), a.GetShape());
  copy.reset();
  EXPECT_EQ(a.GetShape()->radius, 3.0f);  // the source keeps its own circle

  StaticCollisionCircle::ResetSerialCounter();
  StaticCollisionLineSegment::ResetSerialCounter();
  EXPECT_EQ(StaticCollisionCircle().GetId(), 1u);
  EXPECT_EQ(StaticCollisionLineSegment().GetId(), 1u);
}

TEST_F(StaticPrimitiveTest, RecordsRoundTripAndRestoreTheCounter) {
  StaticCollisionCircle circle;
  circle.SetShape(new Math::Circle2D({4, 5}, 6));
  circle.SetUserId(77);
  circle.SetZCollision(255);  // statics keep 255
  circle.SetOwner(9);
  StaticCollisionLineSegment segment;
  segment.SetShape(new Math::LineSegment2D({1, 2}, {3, 4}));
  // Made before the records are saved, because a record also stores the counter: the first circle
  // is 1, this one is 2, so 3 is written.
  StaticCollisionCircle later;  // counter now 3
  const Bytes circleBytes = SaveBytes(circle);
  const Bytes laterBytes = SaveBytes(later);
  EXPECT_EQ(SaveBytes(circle).size(), StaticCollisionCircle::kStreamSize);
  EXPECT_EQ(SaveBytes(segment).size(), StaticCollisionLineSegment::kStreamSize);

  // A fresh set of statics after a clear: loading brings the counter back.
  StaticCollisionCircle::ResetSerialCounter();
  StaticCollisionCircle loaded;
  ASSERT_TRUE(LoadAll(loaded, circleBytes));
  EXPECT_EQ(loaded.GetId(), circle.GetId());
  EXPECT_EQ(loaded.GetZCollision(), 255);
  EXPECT_EQ(loaded.GetOwner(), 0u);
  EXPECT_EQ(loaded.GetShape()->center, Math::Vector2D(4, 5));
  EXPECT_EQ(StaticCollisionCircle::GetSerialCounter(), 3u);  // as written with the record
  EXPECT_EQ(SaveBytes(loaded), SaveBytes(circle));
  ASSERT_TRUE(LoadAll(loaded, laterBytes));
  EXPECT_EQ(loaded.GetId(), 2u);

  StaticCollisionLineSegment loadedSegment;
  ASSERT_TRUE(LoadAll(loadedSegment, SaveBytes(segment)));
  EXPECT_EQ(loadedSegment.GetShape()->points[1], Math::Vector2D(3, 4));
}

TEST_F(StaticPrimitiveTest, WrongKindOrShortRecordFails) {
  StaticCollisionLineSegment segment;
  segment.SetShape(new Math::LineSegment2D({1, 2}, {3, 4}));
  StaticCollisionCircle target;
  target.SetShape(new Math::Circle2D({0, 0}, 1));
  const std::uint32_t counter = StaticCollisionCircle::GetSerialCounter();
  Bytes circleLike = SaveBytes(segment);
  // Cut or padded to the circle's size, so that the length cannot be the reason for the failure.
  circleLike.resize(StaticCollisionCircle::kStreamSize);  // right size, kind 3
  EXPECT_FALSE(TryLoad(target, circleLike));
  StaticCollisionCircle source;
  const Bytes good = SaveBytes(source);
  EXPECT_FALSE(TryLoad(target, Bytes(good.begin(), good.end() - 1)));
  // Neither failed load may alter the target's shape or the shared counter.
  EXPECT_EQ(target.GetShape()->radius, 1.0f);
  EXPECT_EQ(StaticCollisionCircle::GetSerialCounter(), counter + 1);  // only `source` counted
}

}  // namespace

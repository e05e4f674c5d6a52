/*
 * Saves a CollisionEngine with two populated layers, loads the bytes into another engine and
 * expects the same bytes back, then feeds in damaged streams and expects them to be refused
 * without side effects. Populate builds the world for both fixtures, and the offsets below fit
 * only the stream it leads to, so a change to what it adds or removes moves them.
 * BadCollisionStreamTest saves that world in SetUp; its tests cut or patch copies of the bytes and
 * pass them to ExpectRejected.
 */
#include <gtest/gtest.h>

#include "collision2d/Collision_CollisionEngine.h"
#include "core/Core_File.h"
#include "tests/collision2d/CollisionPassSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::OneFrameActor;

// Offsets in the stream of PopulatedEngine: layer count, then layer 0's
// free lists (dynamic [3, 4], circles [], segments [2], tile maps []) and
// its dynamic capacity and slot count, then the record of slot 1.
constexpr std::size_t kLayerCount = 0;
constexpr std::size_t kFreeDynamicCount = 4;
constexpr std::size_t kFirstFreeDynamic = 8;
constexpr std::size_t kSecondFreeDynamic = 12;
// Between the second free slot and this value lie the circle count at 16, the segment count at 20,
// the one free segment slot at 24 and the tile map count at 28.
constexpr std::size_t kDynamicCapacity = 32;
constexpr std::size_t kDynamicCount = 36;
constexpr std::size_t kFirstRecord = 40;
constexpr std::size_t kFirstRecordMaximumSteps = kFirstRecord + 12;
constexpr std::size_t kFirstRecordSlot = kFirstRecord + 16;

class CollisionStreamTest : public CollisionTest::WorldFixture {
protected:
  // Two layers: boxes (slots 3 and 4 removed), statics (segment slot 2
  // removed) and a tile map in layer 0 after a few passes with hits; one
  // box in layer 1.
  void Populate(CollisionEngine& engine) {
    engine.CreateLayer();
    engine.CreateLayer();
    for (int i = 0; i < 5; ++i) {
      const float x = 20.0f * static_cast<float>(i);
      CollisionTest::AddObject(engine, 0, &box.actor, {{x, 100}, {x + 3, 95}}, &ids[i]);
    }
    CollisionTest::AddStaticCircle(engine, 0, {300, 300}, 40);
    CollisionTest::AddStaticSegment(engine, 0, {-50, 91.5f}, {200, 91.5f});
    const std::uint32_t removedSegment = CollisionTest::AddStaticSegment(engine, 0, {0, 0}, {10, 10});
    CollisionTest::AddStaticSegment(engine, 0, {400, 0}, {400, 300});
    auto* map = new TileMap();
    EXPECT_TRUE(map->ReadInformationText(CollisionTest::FullMapText(3, 2, 32)));
    map->SetBoundingRectangle(HvxRect(64, 0, 96, 0));
    const Math::Vector2D mapAt(0, 60);
    engine.AddObject(map, 0, &mapAt);
    CollisionTest::AddObject(engine, 1, &box.actor, {{0, 0}, {1, 1}});
    // A box's y is its lower edge. It is set to 92 after the first pass and to 91 after the
    // second, so it has crossed the segment at 91.5 when the third pass runs. The 90 set last is
    // saved without another pass.
    for (int frame = 0; frame < 3; ++frame) {
      engine.Update(0.25f);
      for (int i = 0; i < 5; ++i) {
        if (engine.GetCollisionObject(ids[i])) engine.SetObjectPosition(ids[i], {20.0f * i + 3, 92.0f - frame});
      }
    }
    // The order of removal becomes the order of the free list: slot 3 before slot 4, which the
    // offsets and the slot reuse checks rely on.
    engine.RemoveObject(ids[2]);
    engine.RemoveObject(ids[3]);
    engine.RemoveObject(removedSegment);
  }

  // Objects are given the address of box.actor, so it belongs to the fixture and outlives the
  // engines, which are locals of the tests and of SetUp.
  OneFrameActor box{HvxRect(10, 0, 10, 0), true};
  std::uint32_t ids[5] = {};
};

TEST_F(CollisionStreamTest, PopulatedEngineRoundTripsByteForByte) {
  CollisionEngine engine;
  Populate(engine);
  ASSERT_TRUE(engine.ObjectInCollision(ids[0]));  // the stream carries hits
  // Saved as 12 and then changed to 20, so the 12 expected after the load can only come from the
  // stream.
  MaximumInterpolationValue = 12;
  const Bytes bytes = CollisionTest::SaveBytes(engine);
  MaximumInterpolationValue = 20;

  CollisionEngine loaded;
  ASSERT_TRUE(CollisionTest::LoadAll(loaded, bytes));
  EXPECT_EQ(CollisionTest::SaveBytes(loaded), bytes);
  EXPECT_EQ(MaximumInterpolationValue, 12);
  EXPECT_EQ(loaded.GetLayerCount(), 2u);
  EXPECT_EQ(loaded.GetLayer(1)->GetIndex(), 1);
  EXPECT_EQ(loaded.GetCollisionObject(ids[2]), nullptr);
  // Slot 2 stays a hole and the next segment keeps slot 3. If slots closed up on load, ids handed
  // out before the save would name other objects.
  EXPECT_EQ(loaded.GetCollisionObject(MakeCollisionId(kStaticLineSegmentBase + 2, 0, 0)), nullptr);
  EXPECT_NE(loaded.GetCollisionObject(MakeCollisionId(kStaticLineSegmentBase + 3, 0, 0)), nullptr);
  EXPECT_TRUE(loaded.ObjectInCollision(ids[0]));

  // The removed slots are handed out again first, in their order.
  std::uint32_t id = 0;
  CollisionTest::AddObject(loaded, 0, &box.actor, {}, &id);
  EXPECT_EQ(id & 0xFFFFu, kDynamicObjectBase + 3);
  CollisionTest::AddObject(loaded, 0, &box.actor, {}, &id);
  EXPECT_EQ(id & 0xFFFFu, kDynamicObjectBase + 4);
  CollisionTest::AddObject(loaded, 0, &box.actor, {}, &id);
  // The five boxes took slots 1 to 5 and slot 5 is still in use, so once the free list is empty
  // the next slot is 6.
  EXPECT_EQ(id & 0xFFFFu, kDynamicObjectBase + 6);
}

TEST_F(CollisionStreamTest, NoLayersReadsNothingMore) {
  for (std::int32_t count : {0, -5}) {
    Bytes bytes(4);
    CollisionTest::PutI32(bytes, 0, count);
    // This extra byte must stay unread: a count of 0 or below ends the load with success right
    // after the four count bytes.
    bytes.push_back(0xAB);
    CollisionEngine engine;
    Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_TRUE(engine.Load(file));
    EXPECT_EQ(file.Remaining(), 1u);
    EXPECT_EQ(engine.GetLayerCount(), 0u);
  }
}

class BadCollisionStreamTest : public CollisionStreamTest {
protected:
  void SetUp() override {
    CollisionStreamTest::SetUp();
    CollisionEngine engine;
    Populate(engine);
    good = CollisionTest::SaveBytes(engine);
  }

  // Loads into an engine that already holds a layer with an object, and
  // checks that a failure changed nothing there or in the process-wide
  // values a load touches.
  void ExpectRejected(const Bytes& bytes) {
    CollisionEngine target;
    target.CreateLayer();
    std::uint32_t id = 0;
    CollisionTest::AddObject(target, 0, &box.actor, {}, &id);
    // These are set after target is filled, so only the load itself could move them.
    MaximumInterpolationValue = 15;
    StaticCollisionCircle::SetSerialCounter(70);
    StaticCollisionLineSegment::SetSerialCounter(80);
    TileMap::SetIdCounter(90);
    CollisionLayer::SetLayerCounter(7);

    Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_FALSE(target.Load(file));
    // The file must be marked as failed for impossible values too, not just for reads past its
    // end.
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(target.GetLayerCount(), 1u);
    EXPECT_NE(target.GetCollisionObject(id), nullptr);
    EXPECT_EQ(MaximumInterpolationValue, 15);
    EXPECT_EQ(StaticCollisionCircle::GetSerialCounter(), 70u);
    EXPECT_EQ(StaticCollisionLineSegment::GetSerialCounter(), 80u);
    EXPECT_EQ(TileMap::GetIdCounter(), 90u);
    EXPECT_EQ(CollisionLayer::GetLayerCounter(), 7);
  }

  Bytes good;
};

TEST_F(BadCollisionStreamTest, EveryTruncationFailsWithoutChangingTheEngine) {
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    ExpectRejected(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    // Stops at the first bad length, as the lengths after it would likely repeat the same report.
    if (HasFailure()) break;
  }
}

TEST_F(BadCollisionStreamTest, ImpossibleCountsAndSlotsFail) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::int32_t value;
  };
  // The good stream has dynamic slot count 6 (slot 0 and the boxes' 1 to 5) and free slots 3 and
  // 4. So a capacity of 6 equals the count, and a second free slot of 3 repeats the first. A layer
  // count of 200 fits a byte and has to fail on the bytes that remain, while 300 does not fit one.
  const Case cases[] = {
      {"more layers than a layer byte names", kLayerCount, 300},
      {"more layers than the bytes hold", kLayerCount, 200},
      {"huge free-slot count", kFreeDynamicCount, 0x40000000},
      {"free-slot count past the id range", kFreeDynamicCount, 56001},
      {"free slot 0", kFirstFreeDynamic, 0},
      {"free slot past the slot count", kFirstFreeDynamic, 99},
      {"free slot named twice", kSecondFreeDynamic, 3},
      {"slot count equal to the capacity", kDynamicCapacity, 6},
      {"slot count above the capacity", kDynamicCapacity, 4},
      {"no slot 0", kDynamicCount, 0},
      {"slot count past the id range", kDynamicCount, 56002},
      {"huge capacity", kDynamicCapacity, 0x7FFFFFFF},
      {"object stored under another slot", kFirstRecordSlot, 2},
      {"sub-step bound 0", kFirstRecordMaximumSteps, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    // Four bytes are overwritten in place, so the length stays right and only the value can cause
    // the failure.
    CollisionTest::PutI32(bad, c.offset, c.value);
    ExpectRejected(bad);
  }
}

}  // namespace

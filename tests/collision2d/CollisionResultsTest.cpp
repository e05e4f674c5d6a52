/*
 * Checks the hit records and the container that collects them, from filling through clearing to
 * saving and loading. Each array keeps one record under construction just past its used ones; a
 * commit counts that record and moves on to the next, growing the array when needed. The used
 * count therefore has to stay below the allocated count, both while hits are added and in loaded
 * bytes. Helpers build records with known values, so that later checks can tell kept, reset and
 * reloaded fields apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "collision2d/Collision_CollisionResults.h"
#include "collision2d/Collision_Records.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::LoadAll;
using CollisionTest::SaveBytes;
using CollisionTest::TryLoad;

// The point and normal go into group 1 rather than 0, so tests can see that later groups survive
// too. The owner is set to 99 so that its loss on loading shows.
LNS_C MakeSegmentHit(std::uint32_t seed) {
  LNS_C hit;
  hit.id = seed;
  hit.contactPosition = {1.0f * seed, 2};
  hit.contactOrientation = 3;
  hit.penetrationDistance = 0.25f;
  hit.owner = 99;
  hit.contactPoint[1] = {5, 6};
  hit.normal[1] = {0, 1};
  hit.numberOfIntersectedPoints = 2;
  hit.userId = 17;
  hit.myLineSegmentUserId[0] = 4;
  return hit;
}

TMAP_DATA MakeTileEntry(std::int32_t x) {
  TMAP_DATA e;
  e.id = 3;
  e.cellX = x;
  e.cellY = -x;
  e.collisionSide = 2;
  e.hotSpotIndex = 1;
  e.position = {1, 2};
  e.normal = {0, -1};
  e.zAngle = 45;
  return e;
}

// A container with committed hits in every array and one grown array.
CollisionResults MakeBusyResults() {
  CollisionResults results;
  // Six commits pass the first growth: the array starts at 5, the fifth commit takes it to 10, and
  // the last id is 105.
  for (int i = 0; i < 6; ++i) {
    results.boundingRectangleHits.UnderConstruction().id = 100 + i;
    results.boundingRectangleHits.UnderConstruction().rectangleIntersection = HvxRect(4, 1, 3, 2);
    results.CommitBoundingRectangleHit();
  }
  // The nested hits must be filled and committed before the outer commit, because after that the
  // record under construction is a different one.
  DGEO_C& geo = results.geometricHits.UnderConstruction();
  geo.id = 9536;
  geo.lineSegments.UnderConstruction() = MakeSegmentHit(1);
  geo.CommitLineSegment();
  geo.circles.UnderConstruction().userId = 8;
  geo.CommitCircle();
  results.CommitGeometricHit();
  // The array holds CIR_C records, so just the common base part of the LNS_C is assigned.
  static_cast<ShapeHitRecord&>(results.staticCircleHits.UnderConstruction()) = MakeSegmentHit(2);
  results.CommitStaticCircleHit();
  results.staticLineSegmentHits.UnderConstruction() = MakeSegmentHit(3);
  results.CommitStaticLineSegmentHit();
  TMAP_C& tile = results.tileMapHits.UnderConstruction();
  tile.AddNewEntry(MakeTileEntry(4));
  tile.AddStaticEntry(MakeTileEntry(5));
  results.CommitTileMapHit();
  return results;
}

TEST(RecordsTest, EveryRecordStreamsToItsExactSize) {
  struct Case {
    const char* name;
    std::function<Bytes()> save;
    std::size_t size;
  };
  // Pre-built records are not streamed, just the counts and the used records. That is why a fresh
  // container takes 5 * 8 + 8 = 48 bytes although it already stores records in every array.
  const Case cases[] = {
      {"HvxRect", [] { return SaveBytes(HvxRect(1, 2, 3, 4)); }, 16},
      {"COLLISION_C", [] { return SaveBytes(COLLISION_C()); }, 20},
            // Base, four groups of point, normal and two own-shape ids, then the
      // point count and the other shape's user id.
      {"LNS_C", [] { return SaveBytes(MakeSegmentHit(1)); }, 124},
      {"CIR_C", [] { return SaveBytes(CIR_C()); }, 124},
      // id, rectangle, contact position and orientation.
      {"BRECT_C", [] { return SaveBytes(BRECT_C()); }, 32},
      {"TMAP_DATA", [] { return SaveBytes(MakeTileEntry(1)); }, 37},
      {"TMAP_DATA_BASE", [] { return SaveBytes(TMAP_DATA_BASE()); }, 17},
      {"empty DGEO_C", [] { return SaveBytes(DGEO_C()); }, 40},
      {"empty TMAP_C", [] { return SaveBytes(TMAP_C()); }, 40},
      // Five (allocated, used) pairs plus the growth step and the reserve.
      {"fresh CollisionResults", [] { return SaveBytes(CollisionResults()); }, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.save().size(), c.size);
  }
}

TEST(RecordsTest, ShapeHitLayoutIsFieldByFieldLittleEndian) {
  LNS_C hit;
  hit.id = 0x01020304;
  hit.myCircleUserId[0] = 0xAABBCCDD;
  hit.numberOfIntersectedPoints = 3;
  const Bytes bytes = SaveBytes(hit);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  // After the 20-byte base: point 0, normal 0, then myCircleUserId[0].
  EXPECT_EQ(bytes[20 + 16], 0xDD);
  // The id starts at 20 + 8 + 8 = 36, after the base, the point and the normal, so its lowest byte
  // is at 36 and its highest at 39.
  EXPECT_EQ(bytes[20 + 19], 0xAA);
  EXPECT_EQ(bytes[116], 3);  // numberOfIntersectedPoints after the four groups
}

TEST(RecordsTest, LoadedShapeHitHasNoOwner) {
  LNS_C hit = MakeSegmentHit(7);
  LNS_C back;
  // A nonzero start value shows that loading resets the owner rather than leaving it untouched.
  back.owner = 5;
  ASSERT_TRUE(LoadAll(back, SaveBytes(hit)));
  EXPECT_EQ(back.owner, 0u);
  EXPECT_EQ(SaveBytes(back), SaveBytes(hit));
  EXPECT_EQ(back.contactPoint[1], hit.contactPoint[1]);
  EXPECT_EQ(back.myLineSegmentUserId[0], 4u);
}

TEST(RecordsTest, NewRecordsHoldTheirDefaults) {
  const LNS_C hit;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hit.myCircleUserId[i], kNoUserId);
    EXPECT_EQ(hit.myLineSegmentUserId[i], kNoUserId);
  }
  const DGEO_C geo;
  EXPECT_EQ(geo.lineSegments.Allocated(), 5);
  // Allocated is the count kept by the array and Stored the number of records that really exist;
  // the two have to agree for the record under construction to be there.
  EXPECT_EQ(geo.lineSegments.Stored(), 5u);
  EXPECT_EQ(geo.circles.Allocated(), 5);
  const TMAP_C tile;
  EXPECT_EQ(tile.newEntries.Allocated(), 20);
  EXPECT_EQ(tile.staticEntries.Stored(), 20u);
}

TEST(RecordsTest, TileMapEntriesGoIntoTheSlotJustCommitted) {
  TMAP_C tile;
  for (int i = 0; i < 20; ++i) tile.AddNewEntry(MakeTileEntry(i));
  EXPECT_EQ(tile.newEntries.Used(), 20);
  // The twentieth entry uses up the last free slot, so the array grows by 5 at once instead of
  // waiting for the next entry.
  EXPECT_EQ(tile.newEntries.Allocated(), 25);
  EXPECT_EQ(tile.newEntries.Stored(), 25u);
  EXPECT_EQ(tile.newEntries[19].cellX, 19);
}

TEST(ResultsTest, FreshContainerHoldsItsPreBuiltRecords) {
  CollisionResults results;
  EXPECT_EQ(results.boundingRectangleHits.Stored(), 5u);
  EXPECT_EQ(results.geometricHits.Stored(), 5u);
  EXPECT_EQ(results.staticCircleHits.Stored(), 5u);
  EXPECT_EQ(results.staticLineSegmentHits.Stored(), 5u);
  EXPECT_EQ(results.tileMapHits.Stored(), 20u);
  EXPECT_EQ(results.tileMapHits.Allocated(), 20);
  EXPECT_EQ(results.geometricHits[4].lineSegments.Stored(), 5u);
  EXPECT_EQ(results.tileMapHits[19].newEntries.Stored(), 20u);
  EXPECT_FALSE(results.HasHits());
}

TEST(ResultsTest, FifthCommitGrowsTheArrayByFive) {
  CollisionResults results;
  // Four commits leave the fifth record free to be built. The fifth commit would leave none, so it
  // triggers the growth.
  for (int i = 0; i < 4; ++i) results.CommitGeometricHit();
  EXPECT_EQ(results.geometricHits.Allocated(), 5);
  results.CommitGeometricHit();
  EXPECT_EQ(results.geometricHits.Used(), 5);
  EXPECT_EQ(results.geometricHits.Allocated(), 10);
  EXPECT_EQ(results.geometricHits.Stored(), 10u);
  // The record at index 5 is now under construction.
  EXPECT_EQ(&results.geometricHits.UnderConstruction(), &results.geometricHits[5]);
  EXPECT_TRUE(results.HasHits());
}

TEST(ResultsTest, ClearZeroesCountsAndReMarksIdsButKeepsPoints) {
  CollisionResults results = MakeBusyResults();
  DGEO_C& geo = results.geometricHits[0];
  // Two ids are set so that the checks can show which index Clear resets.
  geo.lineSegments[0].myCircleUserId[0] = 1;
  geo.lineSegments[0].myCircleUserId[1] = 2;
  results.Clear();

  EXPECT_FALSE(results.HasHits());
  EXPECT_EQ(geo.lineSegments.Used(), 0);
  EXPECT_EQ(geo.circles.Used(), 0);
  // Only index 0 of a geometric entry is re-marked.
  EXPECT_EQ(geo.lineSegments[0].myCircleUserId[0], kNoUserId);
  EXPECT_EQ(geo.lineSegments[0].myCircleUserId[1], 2u);
  EXPECT_EQ(geo.lineSegments[0].contactPoint[1], Math::Vector2D(5, 6));
  // Static hits: every own-shape id, and the point count.
  const CIR_C& circle = results.staticCircleHits[0];
  EXPECT_EQ(circle.myLineSegmentUserId[0], kNoUserId);
  EXPECT_EQ(circle.numberOfIntersectedPoints, 0);
  EXPECT_EQ(circle.contactPoint[1], Math::Vector2D(5, 6));
  EXPECT_EQ(circle.normal[1], Math::Vector2D(0, 1));
  EXPECT_EQ(results.tileMapHits[0].newEntries.Used(), 0);
  // The old entry is still readable after Clear, because just the count was zeroed. Code that
  // reads hits must stop at Used().
  EXPECT_EQ(results.tileMapHits[0].newEntries[0].cellX, 4);
  // Allocations never shrink.
  EXPECT_EQ(results.boundingRectangleHits.Allocated(), 10);
}

TEST(ResultsTest, SaveLoadSaveGivesIdenticalBytes) {
  const CollisionResults busy = MakeBusyResults();
  const Bytes first = SaveBytes(busy);
  CollisionResults loaded;
  ASSERT_TRUE(LoadAll(loaded, first));
  EXPECT_EQ(SaveBytes(loaded), first);
  EXPECT_EQ(loaded.boundingRectangleHits.Used(), 6);
  EXPECT_EQ(loaded.boundingRectangleHits[5].id, 105u);
  EXPECT_EQ(loaded.geometricHits[0].lineSegments[0].owner, 0u);
  // The record under construction exists after a load, and commits grow on.
  loaded.staticLineSegmentHits.UnderConstruction().id = 1;
  // One hit was loaded, so ten more make 11. The array grows on reaching 5 and 10, which leaves it
  // at 15.
  for (int i = 0; i < 10; ++i) loaded.CommitStaticLineSegmentHit();
  EXPECT_EQ(loaded.staticLineSegmentHits.Used(), 11);
  EXPECT_GT(loaded.staticLineSegmentHits.Allocated(), 11);
  EXPECT_GT(loaded.staticLineSegmentHits.Stored(), 11u);
}

TEST(ResultsTest, GrownAllocationsSurviveARoundTripWithNoHits) {
  CollisionResults results;
  for (int i = 0; i < 12; ++i) results.CommitStaticCircleHit();
  results.Clear();
  CollisionResults loaded;
  ASSERT_TRUE(LoadAll(loaded, SaveBytes(results)));
  // Twelve commits grow the array from 5 to 10 and then to 15. Clear keeps that size, and the
  // saved pair carries it even though no record is written.
  EXPECT_EQ(loaded.staticCircleHits.Allocated(), 15);
  EXPECT_EQ(loaded.staticCircleHits.Used(), 0);
  EXPECT_EQ(SaveBytes(loaded), SaveBytes(results));
}

// Offsets into a saved fresh container: array k's pair starts at 8 * k.
TEST(ResultsTest, BadCountsFailAndLeaveTheContainerAsItWas) {
  const CollisionResults busy = MakeBusyResults();
  const Bytes good = SaveBytes(busy);
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
  };
  // Most cases change one pair in a fresh 48-byte save. Used equal to allocated leaves no record
  // to build in, and a growth step of 0 could not make room. The pair 1000000 and 999999 keeps
  // used below allocated, so it has to be refused for lack of bytes.
  const Case cases[] = {
      {"truncated", [&] { return Bytes(good.begin(), good.end() - 3); }},
      {"used equal to allocated",
       [] {
         Bytes b = SaveBytes(CollisionResults());
         CollisionTest::PutI32(b, 4, 5);
         return b;
       }},
      {"negative used",
       [] {
         Bytes b = SaveBytes(CollisionResults());
         CollisionTest::PutI32(b, 4, -1);
         return b;
       }},
      {"huge allocation",
       [] {
         Bytes b = SaveBytes(CollisionResults());
         CollisionTest::PutI32(b, 0, 0x7FFFFFFF);
         return b;
       }},
      {"used beyond the bytes",
       [] {
         Bytes b = SaveBytes(CollisionResults());
         CollisionTest::PutI32(b, 0, 1000000);
         CollisionTest::PutI32(b, 4, 999999);
         return b;
       }},
      {"zero growth step",
       [] {
         Bytes b = SaveBytes(CollisionResults());
         CollisionTest::PutI32(b, 40, 0);
         return b;
       }},
      {"point count past the arrays",
       [] {
         CollisionResults one;
         one.staticCircleHits.UnderConstruction().numberOfIntersectedPoints = 4;
         one.CommitStaticCircleHit();
         Bytes c = SaveBytes(one);
         // The pairs of arrays 0 to 2, then the record, whose point count
         // follows its base and four point groups.
         CollisionTest::PutI32(c, 8 * 3 + 20 + 4 * 24, 5);
         return c;
       }},
  };
  const Bytes before = SaveBytes(busy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own filled container, so a load that stopped after overwriting some part
    // would show up in the byte comparison.
    CollisionResults target = MakeBusyResults();
    EXPECT_FALSE(TryLoad(target, c.bytes()));
    EXPECT_EQ(SaveBytes(target), before);
  }
}

TEST(ResultsTest, NestedRecordsRejectBadCounts) {
  DGEO_C geo;
  Bytes bytes = SaveBytes(geo);
  // The counts start right after the 20-byte base. After the refused load the target must still
  // report 5 allocated segments, not the 3 written here.
  CollisionTest::PutI32(bytes, 20, 3);   // allocated segments
  CollisionTest::PutI32(bytes, 24, 3);   // used == allocated
  DGEO_C target;
  EXPECT_FALSE(TryLoad(target, bytes));
  EXPECT_EQ(target.lineSegments.Allocated(), 5);

  TMAP_C tile;
  bytes = SaveBytes(tile);
  CollisionTest::PutI32(bytes, 20, 0);  // growth step 0
  TMAP_C tileTarget;
  EXPECT_FALSE(TryLoad(tileTarget, bytes));
  bytes = SaveBytes(tile);
  CollisionTest::PutI32(bytes, 24, 100000);  // used new entries beyond the bytes
  CollisionTest::PutI32(bytes, 32, 100001);
  EXPECT_FALSE(TryLoad(tileTarget, bytes));
  EXPECT_EQ(tileTarget.newEntries.Allocated(), 20);
}

}  // namespace

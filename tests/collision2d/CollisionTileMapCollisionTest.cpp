#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "tests/collision2d/CollisionWorldSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::MapText;
using CollisionTest::OneFrameActor;

struct Static {
  int column, row, side, id;
};

struct New {
  int column, row, side, id;
  Math::Vector2D position;
  Math::Vector2D normal;
};

class TileMapCollisionTest : public CollisionTest::WorldFixture {
protected:
  // Moves the object from one pose to another and prepares it as the layer
  // pass does before the tile-map tests.
  static void Move(DynamicObject& object, const Math::Vector2D& from, const Math::Vector2D& to, float angleFrom = 0,
                   float angleTo = 0) {
    object.SetOldPosition(from);
    object.SetPosition(to);
    object.SetOldOrientation(angleFrom);
    object.SetOrientation(angleTo);
    object.Update();
  }

  static void ExpectStatics(const TMAP_C& record, const std::vector<Static>& expected) {
    ASSERT_EQ(record.staticEntries.Used(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "static entry " << i);
      const TMAP_DATA_BASE& e = record.staticEntries[i];
      EXPECT_EQ(e.cellX, expected[i].column);
      EXPECT_EQ(e.cellY, expected[i].row);
      EXPECT_EQ(e.collisionSide, expected[i].side);
      EXPECT_EQ(e.id, expected[i].id);
    }
  }

  static void ExpectNew(const TMAP_C& record, const std::vector<New>& expected, float zAngle = 0.0f) {
    ASSERT_EQ(record.newEntries.Used(), static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "new entry " << i);
      const TMAP_DATA& e = record.newEntries[i];
      EXPECT_EQ(e.cellX, expected[i].column);
      EXPECT_EQ(e.cellY, expected[i].row);
      EXPECT_EQ(e.collisionSide, expected[i].side);
      EXPECT_EQ(e.id, expected[i].id);
      EXPECT_FLOAT_EQ(e.position.x, expected[i].position.x);
      EXPECT_FLOAT_EQ(e.position.y, expected[i].position.y);
      EXPECT_EQ(e.normal.x, expected[i].normal.x);
      EXPECT_EQ(e.normal.y, expected[i].normal.y);
      EXPECT_EQ(e.zAngle, zAngle);
    }
  }
};

TEST_F(TileMapCollisionTest, RightEdgeEnteringAColumn) {
  // Cells of 10 at (100, 0); (3, 1) has id 4, (2, 2) id 6.
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(MapText(6, 6, 10, CollisionTest::SingleFrameTiles({4, 6}), {{3, 1, 0}, {2, 2, 1}})));
  map.SetPosition({100, 0});
  map.SetZCollision(5);
  map.SetOwner(77);
  map.slot = 2;
  OneFrameActor shape(HvxRect(13, 0, 8, 0), false);
  DynamicObject object;
  object.AddCollisionData(&shape.actor, 0, 0);
  // The right edge moves from x 28 to 31 (map columns 2 to 3); rows 1 to 2.
  Move(object, {120, 12}, {123, 12});
  map.Collide(&object, 3);

  const CollisionResults& results = *object.GetCollisionResults();
  ASSERT_EQ(results.tileMapHits.Used(), 1);
  const TMAP_C& record = results.tileMapHits[0];
  EXPECT_EQ(record.id, MakeCollisionId(kTileMapBase + 2, 3, 5));
  EXPECT_EQ(record.owner, 77u);
  // Standing with the right edge on the cell's left face: 100 + 3 * 10 - 8.
  ExpectNew(record, {{3, 1, 1, 4, {122, 12}, {-1, 0}}});
  ExpectStatics(record, {{2, 2, 3, 6}, {2, 2, 2, 6}, {3, 1, 6, 4}});
}

TEST_F(TileMapCollisionTest, RestingObjectGetsStaticEntriesOnly) {
  std::vector<CollisionTest::CellText> row;
  for (int c = 0; c < 6; ++c) row.push_back({c, 1, 0});
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(MapText(6, 6, 10, CollisionTest::SingleFrameTiles({4}), row)));
  OneFrameActor shape(HvxRect(10, 0, 20, 0), false);
  DynamicObject object;
  object.AddCollisionData(&shape.actor, 0, 0);
  Move(object, {12, 15}, {12, 15});  // columns 1 to 3, rows 1 to 2
  map.Collide(&object, 0);

  const CollisionResults& results = *object.GetCollisionResults();
  ASSERT_EQ(results.tileMapHits.Used(), 1);
  const TMAP_C& record = results.tileMapHits[0];
  EXPECT_EQ(record.id, MakeCollisionId(kTileMapBase + map.id, 0, 0));  // outside a layer: the serial id
  ExpectNew(record, {});
  // Bottom, then top, left and right edges.
  ExpectStatics(record, {{1, 1, 6, 4}, {2, 1, 6, 4}, {3, 1, 6, 4}, {1, 1, 2, 4}, {3, 1, 1, 4}});
}

TEST_F(TileMapCollisionTest, RectangleCasesWithoutOrWithEntries) {
  struct Case {
    const char* name;
    std::vector<CollisionTest::CellText> used;
    Math::Vector2D from, to;
    int records;
    int newEntries;
    int staticEntries;
  };
  const Case cases[] = {
      // Up and right into column 3 and row 3: the sweeps use the old
      // ranges, so the diagonal cell itself is not reported.
      {"diagonal cell", {{3, 3, 0}}, {24, 24}, {26, 26}, 0, 0, 0},
      // Less than one cell left of and below the grid: truncation puts the
      // rectangle in column 0 and row 0; all four edges touch that cell.
      {"just outside the corner", {{0, 0, 0}}, {-8, -8}, {-8, -8}, 1, 0, 4},
      {"far away", {{0, 0, 0}}, {1e9f, -1e9f}, {1e9f, -1e9f}, 0, 0, 0},
      {"no used cells", {}, {24, 24}, {26, 26}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(MapText(6, 6, 10, CollisionTest::SingleFrameTiles({1}), c.used)));
    OneFrameActor shape(HvxRect(5, 0, 5, 0), false);
    DynamicObject object;
    object.AddCollisionData(&shape.actor, 0, 0);
    Move(object, c.from, c.to);
    map.Collide(&object, 0);
    const CollisionResults& results = *object.GetCollisionResults();
    ASSERT_EQ(results.tileMapHits.Used(), c.records);
    if (c.records == 0) continue;
    EXPECT_EQ(results.tileMapHits[0].newEntries.Used(), c.newEntries);
    EXPECT_EQ(results.tileMapHits[0].staticEntries.Used(), c.staticEntries);
  }
}

TEST_F(TileMapCollisionTest, HotSpotMoves) {
  // A 2 x 2 map of cells of 10, every cell used, ids 10 * column + row; the
  // object's only hot spot sits on its origin.
  struct Case {
    const char* name;
    Math::Vector2D from, to;
    std::vector<New> entries;
  };
  const Case cases[] = {
      {"right into column 1", {5, 5}, {15, 5}, {{1, 0, 1, 10, {10, 5}, {-1, 0}}}},
      {"left into column 0", {15, 5}, {5, 5}, {{0, 0, 2, 0, {10, 5}, {1, 0}}}},
      {"up into row 1", {5, 5}, {5, 15}, {{0, 1, 3, 1, {5, 10}, {0, -1}}}},
      {"down into row 0", {5, 15}, {5, 5}, {{0, 0, 6, 0, {5, 10}, {0, 1}}}},
      // Exactly through the shared corner (10, 10).
      {"corner, right and up", {5, 5}, {15, 15}, {{1, 1, 4, 11, {10, 10}, {-1, -1}}}},
      {"corner, left and up", {15, 5}, {5, 15}, {{0, 1, 5, 1, {10, 10}, {1, -1}}}},
      {"corner, right and down", {5, 15}, {15, 5}, {{1, 0, 7, 10, {10, 10}, {-1, 1}}}},
      {"corner, left and down", {15, 15}, {5, 5}, {{0, 0, 8, 0, {10, 10}, {1, 1}}}},
      // Below the corner the column line is crossed first, above it the
      // row line; the other coordinate follows the path.
      {"right and up, below the corner", {5, 5}, {15, 13},
       {{1, 0, 1, 10, {10, 9}, {-1, 0}}, {1, 1, 3, 11, {11.25f, 10}, {0, -1}}}},
      {"right and up, above the corner", {5, 5}, {13, 15},
       {{0, 1, 3, 1, {9, 10}, {0, -1}}, {1, 1, 1, 11, {10, 11.25f}, {-1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(CollisionTest::FullMapText(2, 2, 10)));
    OneFrameActor shape(HvxRect(1, 0, 1, 0), false, {{0, 0}});
    DynamicObject object;
    object.AddCollisionData(&shape.actor, 0, 0);
    object.SetBoundingRectangleCheckingTileMap(0);
    Move(object, c.from, c.to, 30, 30);
    map.Collide(&object, 0);
    const CollisionResults& results = *object.GetCollisionResults();
    ASSERT_EQ(results.tileMapHits.Used(), 1);
    ExpectNew(results.tileMapHits[0], c.entries, 30.0f);
    ExpectStatics(results.tileMapHits[0], {});
  }
}

TEST_F(TileMapCollisionTest, HotSpotAtRestAndOutsideTheMap) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(CollisionTest::FullMapText(2, 2, 10)));
  OneFrameActor shape(HvxRect(1, 0, 1, 0), false, {{0, 0}, {100, 0}});
  DynamicObject object;
  object.AddCollisionData(&shape.actor, 0, 0);
  object.SetBoundingRectangleCheckingTileMap(0);
  Move(object, {5, 5}, {6, 6});
  map.Collide(&object, 0);
  const TMAP_C& record = object.GetCollisionResults()->tileMapHits[0];
  // The second hot spot lies far right and counts as the border cell.
  ExpectStatics(record, {{0, 0, 0, 0}, {1, 0, 0, 10}});
  EXPECT_EQ(record.staticEntries[1].hotSpotIndex, 1);
}

TEST_F(TileMapCollisionTest, HotSpotChangingRowByTurningAlone) {
  // The object moves along x only while a turn carries the hot spot into
  // the next row: the entry's coordinate cannot follow the path and keeps
  // the object's own.
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(CollisionTest::FullMapText(2, 2, 10)));
  OneFrameActor shape(HvxRect(1, 0, 1, 0), false, {{6, 0}});
  DynamicObject object;
  object.AddCollisionData(&shape.actor, 0, 0);
  object.SetBoundingRectangleCheckingTileMap(0);
  Move(object, {3, 7}, {8, 7}, 0, 45);
  map.Collide(&object, 0);
  const TMAP_C& record = object.GetCollisionResults()->tileMapHits[0];
  ASSERT_EQ(record.newEntries.Used(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(std::isfinite(record.newEntries[i].position.x));
    EXPECT_TRUE(std::isfinite(record.newEntries[i].position.y));
  }
  EXPECT_EQ(record.newEntries[0].collisionSide, 3);
  EXPECT_EQ(record.newEntries[0].position.x, 8.0f);
}

TEST_F(TileMapCollisionTest, EachMapMetGetsARecordOfItsOwn) {
  std::vector<std::unique_ptr<TileMap>> maps;
  for (int i = 0; i < 3; ++i) {
    maps.push_back(std::make_unique<TileMap>());
    // The middle map has no used cells.
    const std::vector<CollisionTest::CellText> used =
        i == 1 ? std::vector<CollisionTest::CellText>{} : std::vector<CollisionTest::CellText>{{0, 0, 0}};
    ASSERT_TRUE(maps.back()->ReadInformationText(MapText(2, 2, 10, CollisionTest::SingleFrameTiles({9}), used)));
    maps.back()->slot = static_cast<std::uint32_t>(i + 1);
    maps.back()->SetOwner(static_cast<OwnerValue>(100 + i));
  }
  OneFrameActor shape(HvxRect(5, 0, 5, 0), false);
  DynamicObject object;
  object.AddCollisionData(&shape.actor, 0, 0);
  Move(object, {2, 2}, {2, 2});
  for (auto& map : maps) map->Collide(&object, 1);
  const CollisionResults& results = *object.GetCollisionResults();
  ASSERT_EQ(results.tileMapHits.Used(), 2);
  EXPECT_EQ(results.tileMapHits[0].id, MakeCollisionId(kTileMapBase + 1, 1, 0));
  EXPECT_EQ(results.tileMapHits[0].owner, 100u);
  EXPECT_EQ(results.tileMapHits[1].id, MakeCollisionId(kTileMapBase + 3, 1, 0));
  EXPECT_EQ(results.tileMapHits[1].owner, 102u);
  EXPECT_EQ(results.tileMapHits[1].staticEntries.Used(), 4);
}

}  // namespace

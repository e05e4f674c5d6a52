/*
 * Drives a collision engine through its public calls and checks ids, slots, grid listings and the
 * tests an update schedules. An id packs a layer, a Z value and a code, and the code names a kind
 * and a slot counted from 1, so the order of adds decides the numbers expected later. The first
 * tests cover layers, ids, cloning and setters. Later ones hand the layer a recorder as its pass
 * tests and look at what Update did. Update also commits poses, so an object needs a new position
 * to count as moving in the next frame.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "collision2d/Collision_CollisionEngine.h"
#include "tests/collision2d/CollisionPassSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::ObjectSetup;
using CollisionTest::OneFrameActor;
using CollisionTest::PassCall;

class CollisionEngineTest : public CollisionTest::WorldFixture {
protected:
  CollisionEngine engine;
  OneFrameActor box{HvxRect(10, 0, 10, 0), true};
};

TEST_F(CollisionEngineTest, LayersAndTheirGrids) {
  EXPECT_EQ(engine.CreateLayer(), 0u);
  EXPECT_EQ(engine.CreateLayer(), 1u);
  // The asked cell size of 30 comes out as 50. Rows and columns are the extent divided by that,
  // plus one: 600 / 50 + 1 = 13 and 1000 / 50 + 1 = 21, so a point on the far border still has a
  // cell.
  engine.SetLayerPartition(1, {5, 6}, 1000, 600, 30);
  const LayerPartition& grid = engine.GetLayer(1)->GetPartition();
  EXPECT_EQ(grid.GetCellSize(), 50.0f);
  EXPECT_EQ(grid.GetRows(), 13);
  EXPECT_EQ(grid.GetColumns(), 21);
  EXPECT_EQ(grid.GetOrigin().x, 5.0f);
  engine.SetLayerPartition(2, {0, 0}, 100, 100, 100);  // no such layer: ignored
  EXPECT_EQ(engine.GetLayerCount(), 2u);
  // A new layer's grid.
  const LayerPartition& fresh = engine.GetLayer(0)->GetPartition();
  EXPECT_EQ(fresh.GetRows(), 4);
  EXPECT_EQ(fresh.GetColumns(), 6);
  EXPECT_EQ(fresh.GetCellSize(), 100.0f);

  engine.Clear();
  EXPECT_EQ(engine.GetLayerCount(), 0u);
  EXPECT_EQ(engine.CreateLayer(), 0u);
  EXPECT_EQ(engine.GetLayer(0)->GetIndex(), 0);
}

TEST_F(CollisionEngineTest, IdsByKindSlotLayerAndZ) {
  for (int i = 0; i < 3; ++i) engine.CreateLayer();
  std::uint32_t dynamicId = 0;
  CollisionTest::AddObject(engine, 2, &box.actor, {{0, 0}, {0, 0}, 1, 7}, &dynamicId);
  // The slot is added to the base of its kind, and the first object of a kind gets slot 1. Each
  // kind counts for itself, so the four adds to layer 2 give slot 1 four times.
  EXPECT_EQ(dynamicId, MakeCollisionId(kDynamicObjectBase + 1, 2, 7));
  EXPECT_EQ(CollisionTest::AddStaticCircle(engine, 2, {50, 50}, 5, 4), MakeCollisionId(kStaticCircleBase + 1, 2, 4));
  EXPECT_EQ(CollisionTest::AddStaticSegment(engine, 2, {0, 0}, {9, 9}, 3),
            MakeCollisionId(kStaticLineSegmentBase + 1, 2, 3));
  auto* map = new TileMap();
  map->SetZCollision(9);
  const Math::Vector2D at(30, 40);
  EXPECT_EQ(engine.AddObject(map, 2, &at), MakeCollisionId(kTileMapBase + 1, 2, 9));
  EXPECT_EQ(map->position.x, 30.0f);
  EXPECT_EQ(map->slot, 1u);

  // No such layer: the caller keeps the object.
  std::unique_ptr<DynamicObject> refused(new DynamicObject());
  // A result of 0 means the engine did not take the object, so the unique_ptr still has to free
  // it.
  EXPECT_EQ(engine.AddObject(refused.get(), 3, nullptr), 0u);
  EXPECT_EQ(engine.AddObject(nullptr, 0, nullptr), 0u);
}

TEST_F(CollisionEngineTest, IdsThatNameNothingAreIgnored) {
  engine.CreateLayer();
  std::uint32_t dynamicId = 0;
  DynamicObject* object = CollisionTest::AddObject(engine, 0, &box.actor, {{1, 1}, {1, 1}}, &dynamicId);
  const std::uint32_t circleId = CollisionTest::AddStaticCircle(engine, 0, {50, 50}, 5);
  const Math::Vector2D before = object->position;
  // A kind's base alone stands for slot 0, which holds no object. The other rows use codes outside
  // the four kinds, a layer that was not created, a slot past the last one and a kind without
  // objects.
  const std::uint32_t ids[] = {
      MakeCollisionId(kDynamicObjectBase, 0, 0),      MakeCollisionId(kStaticCircleBase, 0, 0),
      MakeCollisionId(kStaticLineSegmentBase, 0, 0),  MakeCollisionId(kTileMapBase, 0, 0),
      MakeCollisionId(kReservedBase4 + 1, 0, 0),      MakeCollisionId(kReservedBase5 + 1, 0, 0),
      MakeCollisionId(100, 0, 0),                     MakeCollisionId(kDynamicObjectBase + 1, 9, 0),  // no layer 9
      MakeCollisionId(kDynamicObjectBase + 2, 0, 0),  // past the slots
      MakeCollisionId(kTileMapBase + 1, 0, 0),        // empty tile-map array
  };
  for (std::uint32_t id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(engine.GetCollisionObject(id), nullptr);
    EXPECT_EQ(engine.GetCollisionResults(id), nullptr);
    EXPECT_FALSE(engine.ObjectInCollision(id));
    engine.SetObjectPosition(id, {500, 500});
    engine.SetObjectCenter(id, {3, 3});
    engine.SetObjectBoundingRectangle(id, HvxRect(1, 2, 3, 4));
    EXPECT_EQ(engine.GetObjectBoundingRectangle(id), HvxRect());
    engine.RemoveObject(id);
    EXPECT_EQ(engine.CloneObject(id, nullptr, 0), 0u);
  }
  EXPECT_EQ(object->position.x, before.x);
  EXPECT_EQ(engine.GetCollisionObject(dynamicId), object);
  EXPECT_NE(engine.GetCollisionObject(circleId), nullptr);
  EXPECT_FALSE(engine.ObjectInCollision(circleId));
  EXPECT_EQ(engine.SetObjectZCollision(MakeCollisionId(kDynamicObjectBase, 0, 0), 3), 0u);
  // A dynamic object's Z stops at 254, so 255 is cut down. The id comes back as it was passed in,
  // so its Z part no longer agrees with the Z the object holds.
  EXPECT_EQ(engine.SetObjectZCollision(dynamicId, 255), dynamicId);
  EXPECT_EQ(object->GetZCollision(), 254);
}

// Freed slots wait in a queue. Slots 1 to 5 are filled, 4 and then 2 are freed, so the next adds
// get 4, then 2, and with the queue empty a new slot 6. An id kept after a removal can therefore
// name a later object.
TEST_F(CollisionEngineTest, RemovedDynamicSlotsAreTakenFirstInFirstOut) {
  engine.CreateLayer();
  std::uint32_t ids[5] = {};
  for (std::uint32_t& id : ids) CollisionTest::AddObject(engine, 0, &box.actor, {}, &id);
  engine.RemoveObject(ids[3]);  // slot 4
  engine.RemoveObject(ids[1]);  // slot 2
  engine.RemoveObject(ids[1]);  // already empty: no second entry
  EXPECT_EQ(engine.GetCollisionObject(ids[3]), nullptr);
  EXPECT_EQ(engine.GetLayer(0)->GetFreeDynamicSlots(), (std::vector<std::uint32_t>{4, 2}));
  std::uint32_t id = 0;
  DynamicObject* reused = CollisionTest::AddObject(engine, 0, &box.actor, {}, &id);
  EXPECT_EQ(id, MakeCollisionId(kDynamicObjectBase + 4, 0, 0));
  EXPECT_EQ(reused->GetSlot(), 4u);
  CollisionTest::AddObject(engine, 0, &box.actor, {}, &id);
  EXPECT_EQ(id & 0xFFFFu, kDynamicObjectBase + 2);
  CollisionTest::AddObject(engine, 0, &box.actor, {}, &id);
  EXPECT_EQ(id & 0xFFFFu, kDynamicObjectBase + 6);
}

TEST_F(CollisionEngineTest, EachKindStopsAtTheEndOfItsIdRange) {
  engine.CreateLayer();
  // Tile maps are added up to their limit, after which an add returns 0 and the caller still owns
  // the object. Cloning needs a free slot too, so it fails in the same way.
  for (std::uint32_t i = 1; i <= kMaxTileMaps; ++i) {
    ASSERT_EQ(engine.AddObject(new TileMap(), 0, nullptr), MakeCollisionId(kTileMapBase + i, 0, 0));
  }
  std::unique_ptr<TileMap> extra(new TileMap());
  EXPECT_EQ(engine.AddObject(extra.get(), 0, nullptr), 0u);
  EXPECT_EQ(engine.CloneObject(MakeCollisionId(kTileMapBase + 1, 0, 0), nullptr, 0), 0u);
}

TEST_F(CollisionEngineTest, CloningCopiesIntoANewSlot) {
  engine.CreateLayer();
  engine.SetLayerPartition(0, {0, 0}, 500, 500, 100);
  std::uint32_t dynamicId = 0;
  DynamicObject* source = CollisionTest::AddObject(engine, 0, &box.actor, {{0, 0}, {5, 5}, 1, 6}, &dynamicId);
  source->SetOwner(11);
  const std::uint32_t segmentId = CollisionTest::AddStaticSegment(engine, 0, {10, 10}, {20, 10}, 2);
  const Math::Vector2D origin;
  const std::uint32_t mapId = engine.AddObject(new TileMap(), 0, &origin);

  const Math::Vector2D there(300, 300);
  // The clone takes its Z and actor from the source, but its position and owner from the
  // arguments. Both objects then point at the same actor.
  const std::uint32_t dynamicCopy = engine.CloneObject(dynamicId, &there, 22);
  EXPECT_EQ(dynamicCopy, MakeCollisionId(kDynamicObjectBase + 2, 0, 6));
  auto* copy = static_cast<DynamicObject*>(engine.GetCollisionObject(dynamicCopy));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSlot(), 2u);
  EXPECT_EQ(copy->GetOwner(), 22u);
  EXPECT_EQ(copy->position.x, 300.0f);
  EXPECT_EQ(copy->GetCollisionActor(), &box.actor);

  // A segment does not move to the given point: 300, 300 would be cell 3, 3, yet the copy is
  // listed in cell 0, 0 next to the original.
  const std::uint32_t segmentCopy = engine.CloneObject(segmentId, &there, 33);
  EXPECT_EQ(segmentCopy, MakeCollisionId(kStaticLineSegmentBase + 2, 0, 2));
  const PartitionCell* cell = engine.GetLayer(0)->GetPartition().GetCell(0, 0);
  EXPECT_EQ(cell->staticLineSegments.Entries(), (std::vector<std::uint32_t>{1, 2}));

  const std::uint32_t mapCopy = engine.CloneObject(mapId, &there, 44);
  EXPECT_EQ(mapCopy, MakeCollisionId(kTileMapBase + 2, 0, 0));
  auto* clonedMap = static_cast<TileMap*>(engine.GetCollisionObject(mapCopy));
  EXPECT_EQ(clonedMap->GetOwner(), 44u);
  EXPECT_EQ(clonedMap->position.x, 300.0f);
  EXPECT_EQ(clonedMap->slot, 2u);
}

TEST_F(CollisionEngineTest, SettersByIdReachDynamicObjectsAndTileMaps) {
  engine.CreateLayer();
  std::uint32_t id = 0;
  DynamicObject* object = CollisionTest::AddObject(engine, 0, &box.actor, {}, &id);
  // The stored position is the given point minus the centre: 10 - 2 = 8 here, and 4 - 2 = 2 for
  // the old position. The centre is set first because the later setters subtract it.
  engine.SetObjectCenter(id, {2, 2});
  engine.SetObjectPosition(id, {10, 10});
  EXPECT_EQ(object->position, Math::Vector2D(8, 8));
  engine.SetObjectOldPosition(id, {4, 4});
  EXPECT_EQ(object->oldPosition, Math::Vector2D(2, 2));
  engine.SetObjectOrientation(id, 30);
  engine.SetObjectOldOrientation(id, 20);
  EXPECT_EQ(object->orientation, 30.0f);
  EXPECT_EQ(object->oldOrientation, 20.0f);
  engine.SetObjectBoundingRectangle(id, HvxRect(5, 1, 4, 2));
  EXPECT_EQ(engine.GetObjectBoundingRectangle(id), HvxRect(5, 1, 4, 2));

  const Math::Vector2D at(100, 50);
  const std::uint32_t mapId = engine.AddObject(new TileMap(), 0, &at);
  auto* map = static_cast<TileMap*>(engine.GetCollisionObject(mapId));
  engine.SetObjectCenter(mapId, {10, 0});
  EXPECT_EQ(map->position, Math::Vector2D(90, 50));  // the placed point stays
  engine.SetObjectPosition(mapId, {110, 60});
  EXPECT_EQ(map->position, Math::Vector2D(100, 60));
  engine.SetObjectBoundingRectangle(mapId, HvxRect(64, 0, 96, 0));
  engine.Update(0.0f);
  // The local rectangle shifted by the map's position 100, 60: top 64 + 60, left 0 + 100, right 96
  // + 100, bottom 0 + 60.
  EXPECT_EQ(engine.GetCurrentObjectBoundingRectangle(mapId), HvxRect(124, 100, 196, 60));
  EXPECT_EQ(engine.SetObjectZCollision(mapId, 255), mapId);
  EXPECT_EQ(map->GetZCollision(), 255);  // no clamp for tile maps
}

// Cells whose square the rim of a circle crosses (nearest point of the
// square inside the circle, farthest outside), with a margin for cells the
// rim only grazes.
std::set<std::pair<int, int>> CellsOnRim(float cx, float cy, float r, float size, int columns, int rows,
                                         bool certain) {
  std::set<std::pair<int, int>> cells;
  // With radius 250 the strict set needs the nearest point within 245 and the farthest at 255 or
  // more; the loose set accepts 251 and 249. A cell the rim barely touches falls in the loose set
  // only, so rounding in the engine may decide it either way.
  const float margin = certain ? -5.0f : 1.0f;
  for (int c = 0; c < columns; ++c) {
    for (int row = 0; row < rows; ++row) {
      const float x0 = c * size, x1 = x0 + size, y0 = row * size, y1 = y0 + size;
      // Clamping the centre into the square gives the square's nearest point. For a centre inside
      // the square both offsets are 0, and so is the distance.
      const float nx = std::fmax(x0, std::fmin(cx, x1)) - cx, ny = std::fmax(y0, std::fmin(cy, y1)) - cy;
      const float fx = std::fmax(std::fabs(x0 - cx), std::fabs(x1 - cx));
      const float fy = std::fmax(std::fabs(y0 - cy), std::fabs(y1 - cy));
      if (std::sqrt(nx * nx + ny * ny) <= r + margin && std::sqrt(fx * fx + fy * fy) >= r - margin) {
        cells.insert({c, row});
      }
    }
  }
  return cells;
}

TEST_F(CollisionEngineTest, StaticCircleIsListedWhereItsRimRuns) {
  engine.CreateLayer();
  engine.SetLayerPartition(0, {-100, -100}, 900, 900, 100);  // 10 x 10 cells from (-100, -100)
  CollisionTest::AddStaticCircle(engine, 0, {400, 400}, 250);
  const LayerPartition& grid = engine.GetLayer(0)->GetPartition();
  std::set<std::pair<int, int>> listed;
  for (int c = 0; c < grid.GetColumns(); ++c) {
    for (int r = 0; r < grid.GetRows(); ++r) {
      if (grid.GetCell(c, r)->staticCircles.Contains(1)) listed.insert({c, r});
    }
  }
  // Centre (500, 500) relative to the origin.
  const auto certain = CellsOnRim(500, 500, 250, 100, 10, 10, true);
  const auto possible = CellsOnRim(500, 500, 250, 100, 10, 10, false);
  for (const auto& cell : certain) EXPECT_TRUE(listed.count(cell)) << cell.first << "," << cell.second;
  for (const auto& cell : listed) EXPECT_TRUE(possible.count(cell)) << cell.first << "," << cell.second;
  EXPECT_FALSE(listed.count({5, 5}));  // wholly inside
  EXPECT_FALSE(listed.count({4, 4}));
}

TEST_F(CollisionEngineTest, StaticsBeyondTheGrid) {
  engine.CreateLayer();
  engine.SetLayerPartition(0, {0, 0}, 500, 500, 100);  // 6 x 6 cells
  CollisionTest::AddStaticCircle(engine, 0, {2000, 250}, 20);
  CollisionTest::AddStaticSegment(engine, 0, {2000, 250}, {2100, 260});
  CollisionTest::AddStaticSegment(engine, 0, {-300, -300}, {-200, -250});
  // A segment across three cells of row 0 and one along a cell border.
  CollisionTest::AddStaticSegment(engine, 0, {50, 50}, {250, 50});
  const LayerPartition& grid = engine.GetLayer(0)->GetPartition();
  std::vector<std::pair<int, int>> circleCells, segmentCells[5];
  for (int c = 0; c < 6; ++c) {
    for (int r = 0; r < 6; ++r) {
      const PartitionCell* cell = grid.GetCell(c, r);
      if (cell->staticCircles.Contains(1)) circleCells.push_back({c, r});
      for (std::uint32_t s = 1; s <= 3; ++s) {
        if (cell->staticLineSegments.Contains(s)) segmentCells[s].push_back({c, r});
      }
    }
  }
  EXPECT_EQ(circleCells, (std::vector<std::pair<int, int>>{{5, 2}}));  // clamped into the rightmost column
  // Segments are treated differently from circles: one that lies outside the grid is in no cell at
  // all, instead of being pulled to the border.
  EXPECT_TRUE(segmentCells[1].empty());
  EXPECT_TRUE(segmentCells[2].empty());
  EXPECT_EQ(segmentCells[3], (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
}

// Adds layer 0 with 50-unit cells and puts a recorder in place of the layer's own pass tests. A
// recorded call holds the name of the test, the slot of the checking object, the slot of the other
// object or static, and the layer index.
class LayerPassTest : public CollisionEngineTest {
protected:
  void SetUp() override {
    CollisionEngineTest::SetUp();
    engine.CreateLayer();
    engine.SetLayerPartition(0, {0, 0}, 500, 500, 50);
    engine.GetLayer(0)->SetPassTests(&recorder);
  }
  CollisionTest::RecordingPassTests recorder;
  // 120 wide: three cells of 50.
  OneFrameActor wide{HvxRect(10, 0, 120, 0), true};
};

// Both frames lie in columns 0 to 2 of row 0, so the pair meets in three cells. The candidate goes
// on the list of the lower slot, 2, while the higher slot, 5, keeps an empty list; one entry gives
// one test call.
TEST_F(LayerPassTest, PairSharingThreeCellsIsTestedOnce) {
  CollisionTest::AddObject(engine, 0, nullptr, {});  // slot 1, no frame
  DynamicObject* a = CollisionTest::AddObject(engine, 0, &wide.actor, {{10, 10}, {11, 10}});
  CollisionTest::AddObject(engine, 0, nullptr, {});
  CollisionTest::AddObject(engine, 0, nullptr, {});
  DynamicObject* b = CollisionTest::AddObject(engine, 0, &wide.actor, {{12, 12}, {12, 12}});
  engine.Update(0.016f);
  // The order is first column, last column, first row, last row: x from 11 to 131 covers columns 0
  // to 2, and y from 10 to 20 stays in row 0.
  EXPECT_EQ(a->cellRange, (std::array<std::int32_t, 4>{0, 2, 0, 0}));
  EXPECT_EQ(a->GetCandidates(), (std::vector<std::uint32_t>{5}));
  EXPECT_TRUE(b->GetCandidates().empty());
  EXPECT_EQ(recorder.calls, (std::vector<PassCall>{{"geometric", 2, 5, 0}}));
}

TEST_F(LayerPassTest, OnlyTheFirstObjectsCanCollideTableIsAsked) {
  DynamicObject* a = CollisionTest::AddObject(engine, 0, &wide.actor, {{10, 10}, {11, 10}, 1, 1});
  DynamicObject* b = CollisionTest::AddObject(engine, 0, &wide.actor, {{12, 12}, {13, 12}, 1, 2});
  a->SetCanCollid(2, 0);
  engine.Update(0.016f);
  EXPECT_TRUE(recorder.calls.empty());
  // The other way round the pair is scheduled, with the lower slot as checker.
  a->SetCanCollid(2, 1);
  b->SetCanCollid(1, 0);
  // The first Update turned both poses into the old ones, so the first object has to move again;
  // two resting objects would give no call whatever the tables say.
  engine.SetObjectPosition(MakeCollisionId(kDynamicObjectBase + 1, 0, 1), {12, 10});
  engine.Update(0.016f);
  EXPECT_EQ(recorder.calls, (std::vector<PassCall>{{"geometric", 1, 2, 0}}));
}

// Each row gives the motion and idle flags of two overlapping objects and the call expected. The
// lower slot checks when it moves or is flagged; if it does neither, the higher one checks on the
// same terms; if neither qualifies there is no test. No row mixes motion of one object with the
// idle flag of the other.
TEST_F(LayerPassTest, CheckerChoice) {
  struct Case {
    const char* name;
    bool aMoves, bMoves;
    std::uint8_t aIdle, bIdle;
    std::vector<PassCall> calls;
  };
  const Case cases[] = {
      {"first moves", true, false, 0, 0, {{"geometric", 1, 2, 0}}},
      {"second moves", false, true, 0, 0, {{"geometric", 2, 1, 0}}},
      {"both move", true, true, 0, 0, {{"geometric", 1, 2, 0}}},
      {"first tested idle", false, false, 1, 0, {{"geometric", 1, 2, 0}}},
      {"second tested idle", false, false, 0, 1, {{"geometric", 2, 1, 0}}},
      {"both tested idle", false, false, 1, 1, {{"geometric", 1, 2, 0}}},
      {"both resting", false, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layer per row brings the slots back to 1 and 2 and drops old poses, but it also needs
    // its partition and recorder set anew.
    engine.Clear();
    engine.CreateLayer();
    engine.SetLayerPartition(0, {0, 0}, 500, 500, 50);
    engine.GetLayer(0)->SetPassTests(&recorder);
    recorder.calls.clear();
    CollisionTest::AddObject(engine, 0, &wide.actor, {{10, 10}, {c.aMoves ? 11.0f : 10.0f, 10}, 1, 0, c.aIdle});
    CollisionTest::AddObject(engine, 0, &wide.actor, {{12, 12}, {c.bMoves ? 13.0f : 12.0f, 12}, 1, 0, c.bIdle});
    engine.Update(0.016f);
    EXPECT_EQ(recorder.calls, c.calls);
  }
}

// Type 0 on either side leads to the rectangle test. With no 0 involved the checker decides: type
// 1 runs the geometric test even against type 2, while type 2 against type 1 runs none, so the
// outcome depends on which object checks.
TEST_F(LayerPassTest, TestByCollisionTypes) {
  struct Case {
    std::uint8_t checkerType, otherType;
    const char* test;  // null: no test
  };
  const Case cases[] = {{0, 0, "rectangle"}, {0, 1, "rectangle"}, {1, 0, "rectangle"},
                        {1, 1, "geometric"}, {1, 2, "geometric"}, {2, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.checkerType) << " against " << int(c.otherType));
    engine.Clear();
    engine.CreateLayer();
    engine.GetLayer(0)->SetPassTests(&recorder);
    recorder.calls.clear();
    // The resting object is added first and gets slot 1, the moving one gets slot 2, so slot 2 is
    // the checker in each row of the table.
    CollisionTest::AddObject(engine, 0, &wide.actor, {{12, 12}, {12, 12}, c.otherType});
    CollisionTest::AddObject(engine, 0, &wide.actor, {{10, 10}, {11, 10}, c.checkerType});
    engine.Update(0.016f);
    if (c.test) {
      EXPECT_EQ(recorder.calls, (std::vector<PassCall>{{c.test, 2, 1, 0}}));
    } else {
      EXPECT_TRUE(recorder.calls.empty());
    }
  }
}

// In these rows an object is tested against a static when its type is 1, its table allows the
// static's Z, and it either moves or is flagged for idle tests. Motion or rest then picks the
// moving or the idle version of the test, and circles are recorded before segments.
TEST_F(LayerPassTest, StaticsAreTestedOncePerObjectByMotion) {
  // The circle and the segment each lie in several of the object's cells.
  const std::uint32_t circleId = CollisionTest::AddStaticCircle(engine, 0, {50, 50}, 30);
  CollisionTest::AddStaticSegment(engine, 0, {10, 40}, {140, 40});
  CollisionTest::AddStaticSegment(engine, 0, {10, 45}, {140, 45}, 9);  // another Z
  struct Case {
    const char* name;
    bool moves;
    std::uint8_t idle, type, canCollideWithNine;
    std::vector<PassCall> calls;
  };
  const Case cases[] = {
      {"moving", true, 0, 1, 0, {{"moving circle", 1, 1, 0}, {"moving segment", 1, 1, 0}}},
      {"moving, all Z", true, 0, 1, 1,
       {{"moving circle", 1, 1, 0}, {"moving segment", 1, 1, 0}, {"moving segment", 1, 2, 0}}},
      {"resting, tested idle", false, 1, 1, 0, {{"idle circle", 1, 1, 0}, {"idle segment", 1, 1, 0}}},
      {"resting", false, 0, 1, 1, {}},
      {"rectangles only", true, 0, 0, 1, {}},
  };
  std::uint32_t id = 0;
  DynamicObject* object = CollisionTest::AddObject(engine, 0, &wide.actor, {}, &id);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.calls.clear();
    object->SetCollisionType(c.type);
    object->SetUpdateOnIdle(c.idle);
    object->SetCanCollid(9, c.canCollideWithNine);
    // Update overwrites the old position with the new one, so each row sets both; otherwise a row
    // could inherit motion or rest from the row before.
    engine.SetObjectOldPosition(id, {20, 20});
    engine.SetObjectPosition(id, {c.moves ? 21.0f : 20.0f, 20});
    engine.Update(0.016f);
    EXPECT_EQ(recorder.calls, c.calls);
  }
  // A removed static stays named by its cells and is skipped.
  engine.RemoveObject(circleId);
  recorder.calls.clear();
  object->SetCollisionType(1);
  engine.SetObjectPosition(id, {22, 20});
  engine.Update(0.016f);
  EXPECT_EQ(recorder.calls, (std::vector<PassCall>{{"moving segment", 1, 1, 0}, {"moving segment", 1, 2, 0}}));
}

// Tile-map hits are read from the object's own results, not from the recorder, and need neither
// motion nor an idle flag. Position and allowed Z still decide.
TEST_F(LayerPassTest, RestingObjectStillMeetsTileMaps) {
  auto* map = new TileMap();
  ASSERT_TRUE(map->ReadInformationText(CollisionTest::FullMapText(4, 4, 50)));
  map->SetBoundingRectangle(HvxRect(200, 0, 200, 0));
  map->SetZCollision(3);
  const Math::Vector2D origin;
  const std::uint32_t mapId = engine.AddObject(map, 0, &origin);
  CollisionTest::AddStaticCircle(engine, 0, {50, 50}, 30);
  std::uint32_t id = 0;
  DynamicObject* object = CollisionTest::AddObject(engine, 0, &wide.actor, {{20, 20}, {20, 20}}, &id);
  engine.Update(0.016f);
  EXPECT_TRUE(recorder.calls.empty());  // no statics for a resting object
  ASSERT_EQ(object->GetCollisionResults()->tileMapHits.Used(), 1);
  EXPECT_EQ(object->GetCollisionResults()->tileMapHits[0].id, mapId);
  EXPECT_TRUE(engine.ObjectInCollision(id));

  struct Case {
    const char* name;
    std::uint8_t canCollide;
    Math::Vector2D at;
    int records;
  };
  // The same object runs through the rows in order. The count falls from 1 to 0 and comes back to
  // 1, so hits are rebuilt by each Update and do not pile up.
  for (const Case& c : {Case{"Z not allowed", 0, {20, 20}, 0}, Case{"away from the map", 1, {400, 400}, 0},
                        Case{"allowed again", 1, {20, 20}, 1}}) {
    SCOPED_TRACE(c.name);
    object->SetCanCollid(3, c.canCollide);
    engine.SetObjectOldPosition(id, c.at);
    engine.SetObjectPosition(id, c.at);
    engine.Update(0.016f);
    EXPECT_EQ(object->GetCollisionResults()->tileMapHits.Used(), c.records);
  }
}

// Update copies position and orientation into the old pair for the object with a frame, while the
// one without a frame keeps its old position of 10, 10. The moved flag still reads 1 after the
// first frame and falls to 0 in the second, where old and new are equal.
TEST_F(LayerPassTest, PosesAreCommittedAtTheEnd) {
  DynamicObject* moving = CollisionTest::AddObject(engine, 0, &wide.actor, {{10, 10}, {30, 15}});
  moving->SetOrientation(5);
  DynamicObject* frameless = CollisionTest::AddObject(engine, 0, nullptr, {{10, 10}, {30, 15}});
  engine.Update(0.016f);
  EXPECT_EQ(moving->oldPosition, moving->position);
  EXPECT_EQ(moving->oldOrientation, 5.0f);
  EXPECT_EQ(moving->moved, 1);  // decided before the commit
  EXPECT_EQ(frameless->oldPosition, Math::Vector2D(10, 10));
  engine.Update(0.016f);
  EXPECT_EQ(moving->moved, 0);
}

TEST_F(LayerPassTest, LayerPassesItsOwnIndex) {
  for (int i = 0; i < 3; ++i) engine.CreateLayer();
  CollisionLayer* layer = engine.GetLayer(3);
  EXPECT_EQ(layer->GetIndex(), 3);
  layer->SetPassTests(&recorder);
  std::uint32_t id = 0;
  CollisionTest::AddObject(engine, 3, &wide.actor, {{10, 10}, {11, 10}}, &id);
  CollisionTest::AddObject(engine, 3, &wide.actor, {{12, 12}, {12, 12}});
  EXPECT_EQ(id >> 24, 3u);
  engine.Update(0.016f);
  EXPECT_EQ(recorder.calls, (std::vector<PassCall>{{"geometric", 1, 2, 3}}));
}

}  // namespace

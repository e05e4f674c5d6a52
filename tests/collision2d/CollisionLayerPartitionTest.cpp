/*
 * Tests the grid that sorts slots into cells, each cell holding one list for dynamic objects, one
 * for circles and one for segments. Points are turned into a column and row relative to the grid's
 * origin. Dynamic lists are filled and cleared again, with a record of filled cells saving a walk
 * over the whole grid, whereas static lists survive the clearing of a cell. The last tests write
 * grids to bytes, read them back and damage single fields to see loads refused with the existing
 * grid kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "collision2d/Collision_LayerPartition.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::LoadAll;
using CollisionTest::SaveBytes;
using CollisionTest::TryLoad;

// Ten rows and ten columns of 50 from 0, 0. Build takes the row count before the column count,
// which does not show in a square grid.
LayerPartition MakeGrid() {
  LayerPartition grid;
  grid.Build({0, 0}, 500, 500, 10, 10, 50);
  return grid;
}

TEST(LayerPartitionTest, CellOfClampsIntoTheGrid) {
  const LayerPartition grid = MakeGrid();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    std::int32_t column, row;
  };
  const Case cases[] = {
      {49.9f, 0, 0, 0}, {50, 0, 1, 0},          {-1, -1, 0, 0},      {10000, 10000, 9, 9},
      {499.9f, 250, 9, 5}, {-49.9f, 60, 0, 1}, {nan, nan, 0, 0},    {3e9f, -3e9f, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Start values outside the grid, so a call that leaves them unwritten fails the comparison.
    std::int32_t column = -7, row = -7;
    // The coordinate is divided by the cell size and clamped to 0 to 9: 499.9 / 50 gives column 9,
    // -49.9 gives 0, and NaN lands in cell 0 as well.
    grid.CellOf(c.x, c.y, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
}

TEST(LayerPartitionTest, CellsCarryClockwiseEdgesRelativeToTheOrigin) {
  LayerPartition grid;
  grid.Build({100, 100}, 100, 100, 3, 3, 50);
  // Column 1, row 2 spans x 50 to 100 and y 100 to 150, without the origin added. With y upwards
  // the top edge runs left to right, and the right edge starts where it ends.
  const PartitionCell* cell = grid.GetCell(1, 2);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->topEdge.points[0], Math::Vector2D(50, 150));
  EXPECT_EQ(cell->topEdge.points[1], Math::Vector2D(100, 150));
  EXPECT_EQ(cell->leftEdge.points[1], Math::Vector2D(50, 150));
  EXPECT_EQ(cell->rightEdge.points[0], Math::Vector2D(100, 150));
  EXPECT_EQ(cell->bottomEdge.points[1], Math::Vector2D(50, 100));
  EXPECT_EQ(grid.GetCell(3, 0), nullptr);
}

TEST(LayerPartitionTest, ListsGrowByTenAndStaticsStayUnique) {
  LayerPartition grid = MakeGrid();
  for (std::uint32_t slot = 1; slot <= 10; ++slot) grid.AddDynamicObject(2, 3, slot);
  EXPECT_EQ(grid.GetCell(2, 3)->dynamicObjects.Capacity(), 10);
  grid.AddDynamicObject(2, 3, 11);
  EXPECT_EQ(grid.GetCell(2, 3)->dynamicObjects.Capacity(), 20);
  EXPECT_EQ(grid.GetCell(2, 3)->dynamicObjects.Count(), 11);
  grid.AddDynamicObject(2, 3, 11);  // dynamic slots are not de-duplicated
  EXPECT_EQ(grid.GetCell(2, 3)->dynamicObjects.Count(), 12);

  grid.AddStaticCircle(2, 3, 4);
  grid.AddStaticCircle(2, 3, 4);
  // Adding a static pulls a cell outside the grid to the border, while adding a dynamic object
  // there does nothing, as in the last call of the test.
  grid.AddStaticLineSegment(-5, 50, 6);  // clamped to (0, 9)
  grid.AddStaticLineSegment(0, 9, 6);
  EXPECT_EQ(grid.GetCell(2, 3)->staticCircles.Count(), 1);
  EXPECT_EQ(grid.GetCell(0, 9)->staticLineSegments.Count(), 1);

  grid.ClearDynamicObjects(2, 3);
  EXPECT_EQ(grid.GetCell(2, 3)->dynamicObjects.Count(), 0);
  EXPECT_EQ(grid.GetCell(2, 3)->dynamicObjects.Capacity(), 20);  // storage kept
  EXPECT_EQ(grid.GetCell(2, 3)->staticCircles.Count(), 1);
  grid.AddDynamicObject(10, 0, 1);  // outside: ignored
}

// The frame's clear visits only the cells filled since the last one, and the
// broad phase walks only those: both must see exactly the cells a walk over
// the whole grid would, in its order, including lists that came from a load.
TEST(LayerPartitionTest, ClearAllAndOccupiedCellsMatchAWalkOverTheGrid) {
  struct Fill {
    std::int32_t column, row;
  };
  struct Case {
    const char* name;
    std::vector<Fill> adds;
    std::vector<Fill> singleClears;  // after the adds
    std::vector<Fill> readds;        // after the single clears
    std::vector<std::uint32_t> occupied;  // column * 10 + row
  };
  const Case cases[] = {
      {"scattered", {{7, 1}, {2, 3}, {2, 3}, {0, 9}, {7, 0}}, {}, {}, {9, 23, 70, 71}},
      {"outside ignored", {{10, 0}, {-1, 4}, {4, 4}}, {}, {}, {44}},
      {"emptied and filled again", {{1, 1}, {3, 3}}, {{1, 1}}, {{1, 1}, {0, 0}}, {0, 11, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerPartition grid = MakeGrid();
    std::uint32_t slot = 1;
    for (const Fill& f : c.adds) grid.AddDynamicObject(f.column, f.row, slot++);
    for (const Fill& f : c.singleClears) grid.ClearDynamicObjects(f.column, f.row);
    // In the third case cell 1, 1 is filled, emptied and filled again, and must still appear once,
    // as 1 * 10 + 1 = 11, in ascending order with the others.
    for (const Fill& f : c.readds) grid.AddDynamicObject(f.column, f.row, slot++);
    std::vector<std::uint32_t> walked;
    for (std::int32_t column = 0; column < 10; ++column) {
      for (std::int32_t row = 0; row < 10; ++row) {
        if (grid.GetCell(column, row)->dynamicObjects.Count() > 0) walked.push_back(column * 10 + row);
      }
    }
    EXPECT_EQ(walked, c.occupied);
    EXPECT_EQ(grid.OccupiedCells(), c.occupied);
    grid.ClearAllDynamicObjects();
    EXPECT_TRUE(grid.OccupiedCells().empty());
    for (std::int32_t column = 0; column < 10; ++column) {
      for (std::int32_t row = 0; row < 10; ++row) EXPECT_EQ(grid.GetCell(column, row)->dynamicObjects.Count(), 0);
    }
  }

  // A loaded grid's lists were never recorded: the first clear empties them all.
  LayerPartition saved = MakeGrid();
  saved.AddDynamicObject(3, 8, 1);
  saved.AddDynamicObject(9, 9, 2);
  LayerPartition loaded;
  ASSERT_TRUE(LoadAll(loaded, SaveBytes(saved)));
  // An add after the load records cell 0, 0, and the clear must still empty the loaded cells and
  // not just the recorded one.
  loaded.AddDynamicObject(0, 0, 3);
  loaded.ClearAllDynamicObjects();
  EXPECT_EQ(loaded.GetCell(3, 8)->dynamicObjects.Count(), 0);
  EXPECT_EQ(loaded.GetCell(9, 9)->dynamicObjects.Count(), 0);
  EXPECT_EQ(loaded.GetCell(0, 0)->dynamicObjects.Count(), 0);
}

TEST(LayerPartitionTest, SaveLoadSaveGivesIdenticalBytes) {
  LayerPartition grid;
  grid.Build({-20, 5}, 120, 70, 2, 3, 50);
  for (std::uint32_t slot = 1; slot <= 12; ++slot) grid.AddDynamicObject(1, 1, slot);
  grid.AddStaticCircle(2, 0, 3);
  grid.AddStaticLineSegment(0, 1, 8);
  const Bytes first = SaveBytes(grid);
  // 28 bytes of header, 6 cells of 88, then 4 bytes per entry in use: 12 + 1 + 1. A cell is three
  // lists of capacity and count, 24 bytes, and four edges of 16. The dynamic capacity of 20 adds
  // nothing to the length.
  EXPECT_EQ(first.size(), 28u + 6 * 88 + 12 * 4 + 4 + 4);
  LayerPartition loaded;
  ASSERT_TRUE(LoadAll(loaded, first));
  EXPECT_EQ(SaveBytes(loaded), first);
  EXPECT_EQ(loaded.GetColumns(), 3);
  EXPECT_EQ(loaded.GetCell(1, 1)->dynamicObjects.Capacity(), 20);
  EXPECT_EQ(loaded.GetCell(1, 1)->dynamicObjects[11], 12u);
  EXPECT_EQ(loaded.GetCell(2, 1)->rightEdge.points[1], Math::Vector2D(150, 50));
  // An empty, never-built grid round-trips too.
  LayerPartition empty;
  ASSERT_TRUE(LoadAll(empty, SaveBytes(LayerPartition())));
}

TEST(LayerPartitionTest, BadGridStreamsFailAndKeepTheGrid) {
  LayerPartition source;
  source.Build({0, 0}, 100, 100, 2, 2, 50);
  source.AddStaticCircle(0, 0, 1);
  const Bytes good = SaveBytes(source);
  // Returns a copy of the good stream with one 32-bit field overwritten, so a refused load can be
  // put down to that field.
  auto with = [&](std::size_t offset, std::int32_t value) {
    Bytes b = good;
    CollisionTest::PutI32(b, offset, value);
    return b;
  };
  // Header: origin 0-7, width 8, height 12, rows 16, columns 20, cell size
  // 24; the first cell's dynamic list at 28, its circle list at 36.
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"truncated", Bytes(good.begin(), good.end() - 2)},
      {"negative rows", with(16, -1)},
      {"cells beyond the bytes", with(16, 40000)},
      {"cell count overflow", with(20, 0x7FFFFFFF)},
      {"count above capacity", with(32, 11)},
      {"negative capacity", with(28, -10)},
      {"capacity far past any layer", with(36, 0x40000000)},
      {"NaN cell size", with(24, 0x7FC00000)},
      {"rows without columns", with(16, 0)},
      {"columns without rows", with(20, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target already holds a grid and a circle, so a load that clears or resizes before it has
    // checked the stream is caught.
    LayerPartition target = MakeGrid();
    target.AddStaticCircle(1, 1, 9);
    EXPECT_FALSE(TryLoad(target, c.bytes));
    EXPECT_EQ(target.GetRows(), 10);
    EXPECT_EQ(target.GetCell(1, 1)->staticCircles.Count(), 1);
  }
}

}  // namespace

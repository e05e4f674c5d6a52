/*
 * Exercises TileMap from both of its sources, the text format and the binary record, and then the
 * work done on a loaded map: animating tiles, placing the bounding rectangle, turning world points
 * into cells and listing the tile ids next to a point or object. Most tests start from the 3 by 2
 * map of SampleText, and those that need a cell's id to tell its place use FullMapText, where the
 * id is 10 * column + row. SaveBytes serves as a snapshot of a map's state when two states are
 * compared. Bad input must fail as a whole, with no half-read map left behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "collision2d/Collision_TileMap.h"
#include "core/Core_String.h"
#include "tests/collision2d/CollisionWorldSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::Bytes;
using CollisionTest::CellText;
using CollisionTest::MapText;
using CollisionTest::SaveBytes;
using CollisionTest::TileText;

class TileMapTest : public CollisionTest::WorldFixture {};

// Three columns, two rows, cells of 32; an animated tile and a still one.
std::string SampleText(const char* lineEnd = "\n") {
  // A tile is given as its delays, images and ids, one of each per frame; a cell as column, row
  // and tile index. {2, 1, 1} puts tile 1 into column 2, row 1.
  return MapText(3, 2, 32, {{{"0.5", "0.25"}, {4, 5}, {7, 9}}, {{"1"}, {0}, {3}}}, {{0, 0, 0}, {2, 1, 1}, {1, 0, 1}},
                 lineEnd);
}

TEST_F(TileMapTest, ReaderParsesTheDocumentedLayout) {
  for (const char* lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
    TileMap map;
    ASSERT_TRUE(map.ReadInformationText(SampleText(lineEnd)));
    EXPECT_EQ(map.NumberOfColumns, 3);
    EXPECT_EQ(map.NumberOfRows, 2);
    EXPECT_EQ(map.Dimension, 32);
    // Derived sizes: 3 columns * 32 = 96 and 2 rows * 32 = 64.
    EXPECT_EQ(map.Width, 96);
    EXPECT_EQ(map.Height, 64);
    ASSERT_EQ(map.numberOfTiles, 2);
    const Tile& animated = map.tiles[0];
    EXPECT_EQ(animated.numberOfFrames, 2);
    EXPECT_EQ(animated.delays, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(animated.images, (std::vector<std::uint32_t>{4, 5}));
    EXPECT_EQ(animated.ids, (std::vector<std::uint8_t>{7, 9}));
    EXPECT_EQ(animated.isActivated, 1);
    EXPECT_EQ(map.tiles[1].numberOfFrames, 1);

    struct Expect {
      int column, row;
      bool used;
      int tile;
    };
    // The last two cells are not listed in the text. They still exist, but are unused, with tile
    // index -1 and no tile pointer.
    for (const Expect& e : {Expect{0, 0, true, 0}, Expect{2, 1, true, 1}, Expect{1, 0, true, 1},
                            Expect{1, 1, false, -1}, Expect{0, 1, false, -1}}) {
      SCOPED_TRACE(testing::Message() << "cell " << e.column << "," << e.row);
      Cell* cell = map.GetCell(e.column, e.row);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->isUsed != 0, e.used);
      EXPECT_EQ(cell->myTileIndex, e.tile);
      // MyTile points into the map's own tiles vector, so code that makes that vector reallocate
      // has to set the pointers of the cells again.
      EXPECT_EQ(cell->MyTile, e.tile < 0 ? nullptr : &map.tiles[static_cast<std::size_t>(e.tile)]);
    }
    // A cell answers with the id of its tile's current frame, here the first of 7 and 9, and with
    // -1 when it has no tile.
    EXPECT_EQ(map.GetCell(0, 0)->GetTileId(), 7);
    EXPECT_EQ(map.GetCell(1, 1)->GetTileId(), -1);
  }
}

TEST_F(TileMapTest, SingleCellLineUsesItsTile) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(MapText(1, 1, 10, {{{"1"}, {0}, {5}}}, {{0, 0, 0}})));
  EXPECT_TRUE(map.GetCellUsed(0, 0));
  EXPECT_EQ(map.GetCell(0, 0)->MyTile, &map.tiles[0]);
  // The file may end right after the last cell line's bracket.
  std::string text = MapText(1, 1, 10, {{{"1"}, {0}, {5}}}, {{0, 0, 0}});
  text.pop_back();
  TileMap trimmed;
  EXPECT_TRUE(trimmed.ReadInformationText(text));
  EXPECT_TRUE(trimmed.GetCellUsed(0, 0));
}

TEST_F(TileMapTest, MalformedFilesFailAndLeaveTheMapAsItWas) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<TileText> oneTile = {{{"1"}, {0}, {1}}};
  std::string longNumber = MapText(2, 2, 10, oneTile, {});
  // Offset 3 is the digit after "Co=". The leading zeros keep the value at 2, so the case fails on
  // the length of the field and not on the number.
  longNumber.replace(3, 1, "000000000002");  // twelve characters before the line end
  // Header numbers may be any length; they must not overflow.
  std::string endlessDigits = MapText(2, 2, 7, oneTile, {});
  endlessDigits.replace(endlessDigits.find("Dim: 7") + 5, 1, std::string(400, '9'));
  std::string missingSpace = SampleText();
  // The animated tile has two delays; a line end now stands where the space before the second one
  // was.
  missingSpace.replace(missingSpace.find("0.5 0.25"), 8, "0.5\n0.25");
  // Several cases sit right at a limit: a 2 by 2 map has columns and rows 0 and 1, so 2 is the
  // first one outside, and with one tile the index 1 is too. For the width, 1000 and 3000000 each
  // fit 32 bits, but their product of 3000000000 does not. The texts with false counts are written
  // out by hand.
  const Case cases[] = {
      {"empty", ""},
      {"negative columns", MapText(-3, 2, 10, oneTile, {})},
      {"negative rows", MapText(3, -2, 10, oneTile, {})},
      {"huge grid", MapText(100000, 100000, 10, oneTile, {})},
      {"tile size 0", MapText(2, 2, 0, oneTile, {})},
      {"negative tile size", MapText(2, 2, -5, oneTile, {})},
      {"width past i32", MapText(1000, 1, 3000000, oneTile, {})},
      {"tile size of 400 digits", endlessDigits},
      {"column outside the map", MapText(2, 2, 10, oneTile, {{2, 0, 0}})},
      {"row outside the map", MapText(2, 2, 10, oneTile, {{0, 2, 0}})},
      {"negative column", MapText(2, 2, 10, oneTile, {{-1, 0, 0}})},
      {"tile index outside", MapText(2, 2, 10, oneTile, {{0, 0, 1}})},
      {"negative tile index", MapText(2, 2, 10, oneTile, {{0, 0, -1}})},
      {"tile with no frames", MapText(2, 2, 10, {{{}, {}, {}}}, {})},
      {"field without its line end", longNumber},
      {"value list ends early", missingSpace},
      {"huge tile count", "Co=2\nRo=2\nDim: 10\nNumOfTiles: 2000000000\n\n"},
      {"negative tile count", "Co=2\nRo=2\nDim: 10\nNumOfTiles: -1\n\nUsedCells:  0\n"},
      {"huge cell count", "Co=2\nRo=2\nDim: 10\nNumOfTiles: 0\n\nUsedCells:  99999999999\n(0,0,0)\n"},
      {"negative cell count", "Co=2\nRo=2\nDim: 10\nNumOfTiles: 0\n\nUsedCells:  -1\n"},
      {"empty cell number", "Co=2\nRo=2\nDim: 10\nNumOfTiles: 0\n\nUsedCells:  1\n(,0,0)\n"},
  };
  // One filled map takes all the bad texts in turn. The reader may therefore not change the map
  // before the whole text has proved good, and an early failure that left a trace would show in
  // the comparison.
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(SampleText()));
  const Bytes before = SaveBytes(map);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(map.ReadInformationText(c.text));
    EXPECT_EQ(SaveBytes(map), before);
  }
}

TEST_F(TileMapTest, EveryTruncationOfAFileFails) {
  const std::string text = SampleText();
  TileMap map;
  // The last cell line may lose its line end, nothing more.
  for (std::size_t length = 0; length + 1 < text.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(map.ReadInformationText(text.substr(0, length)));
  }
  // The map began empty and went through all the failed reads, so anything kept from a partial
  // read would show here.
  EXPECT_EQ(map.NumberOfColumns, 0);
  EXPECT_TRUE(map.cells.empty());
}

TEST_F(TileMapTest, ReadsFilesThroughThePathResolver) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/tilemapXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/Level1.map";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read.
  std::ofstream(file, std::ios::binary) << SampleText("\r\n");

  TileMap map;
  // Engine-style separators and another letter case find the file.
  std::string enginePath = std::string(folder) + "\\LEVEL1.MAP";
  EXPECT_TRUE(map.ReadInformation(Core::ToCoreString(enginePath)));
  EXPECT_EQ(map.NumberOfColumns, 3);

  TileMap missing;
  EXPECT_FALSE(missing.ReadInformation(Core::ToCoreString(std::string(folder) + "/none.map")));
  EXPECT_TRUE(missing.cells.empty());
  // The file goes first, since rmdir removes only empty folders. The checks after mkdtemp are
  // EXPECTs, which do not return early, so a failed one cannot skip this cleanup.
  std::remove(file.c_str());
  rmdir(folder);
}

TEST_F(TileMapTest, TilesAnimateOneFrameStepPerUpdate) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(SampleText()));
  Tile& animated = map.tiles[0];
  Tile& still = map.tiles[1];
  struct Step {
    std::uint32_t frame;
    float timer;
  };
  // 0.3 < 0.5; 0.6 >= 0.5 restarts at 0 (the excess is dropped); 0.3 >= 0.25.
  for (const Step& expected : {Step{0, 0.3f}, Step{1, 0.0f}, Step{0, 0.0f}}) {
    map.Update(0.3f);
    EXPECT_EQ(animated.currentFrame, expected.frame);
    EXPECT_FLOAT_EQ(animated.timer, expected.timer);
    EXPECT_EQ(still.currentFrame, 0u);
  }
  EXPECT_EQ(map.GetCell(0, 0)->GetTileId(), 7);
  // The timer starts from 0 again here: this update brings it to 0.3, below the first delay of
  // 0.5, and the next one to 0.6, which moves the tile to frame 1 and the cell's id to 9.
  map.Update(0.3f);
  EXPECT_EQ(map.GetCell(0, 0)->GetTileId(), 7);
  map.Update(0.3f);
  EXPECT_EQ(map.GetCell(0, 0)->GetTileId(), 9);
}

TEST_F(TileMapTest, UpdatePlacesTheBoundingRectangleAtThePosition) {
  TileMap map;
  map.SetBoundingRectangle(HvxRect(64, 0, 96, 0));
  map.SetCenter({10, 0});
  map.SetPosition({110, 50});  // the grid origin lies the centre away
  map.Update(0.0f);
  HvxRect current;
  map.GetCurrentBoundingRectangle(current);
  // HvxRect lists top, left, right, bottom. The origin is (110 - 10, 50 - 0) = (100, 50), so the
  // top is 50 + 64 = 114 and the right edge 100 + 96 = 196.
  EXPECT_EQ(current, HvxRect(114, 100, 196, 50));
}

TEST_F(TileMapTest, CellsOfWorldPoints) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(SampleText()));
  map.SetPosition({100, 50});
  struct Case {
    Math::Vector2D point;
    int column, row;
  };
  // Truncation toward zero: a point just below and left of the origin is
  // still in cell (0, 0).
  for (const Case& c : {Case{{99, 49}, 0, 0}, Case{{131.9f, 50}, 0, 0}, Case{{132, 50}, 1, 0},
                        Case{{100, 82}, 0, 1}, Case{{40, 50}, -1, 0}}) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    std::int32_t column = 0, row = 0;
    // The result is not limited to the map: x 40 lies 60 left of the origin, and -60 / 32 = -1.875
    // becomes column -1. Callers have to check the range themselves. At the other end, 31.9 / 32
    // still gives column 0 and 32 / 32 gives column 1.
    map.CellOfPoint(c.point, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
}

TEST_F(TileMapTest, CollidedCellIdByDirection) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(CollisionTest::FullMapText(3, 3, 10)));
  const Math::Vector2D centre(15, 15);  // cell (1, 1)
  // Ids are 10 * column + row.
  const int expected[9] = {-1, 12, 10, 1, 21, 22, 20, 2, 0};
  for (int direction = 0; direction <= 8; ++direction) {
    SCOPED_TRACE(direction);
    EXPECT_EQ(map.GetCollidedCellId(centre, direction), expected[direction]);
  }
  EXPECT_EQ(map.GetCollidedCellId(centre, 9), -1);
  EXPECT_EQ(map.GetCollidedCellId({5, 5}, 2), -1);  // row -1
  // Converting a float this large to an integer is undefined in C++, so the range must be checked
  // before the conversion.
  EXPECT_EQ(map.GetCollidedCellId({1e30f, 5}, 3), -1);
}

TEST_F(TileMapTest, CollidedCellIdsAlongTheObjectsEdges) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(CollisionTest::FullMapText(4, 4, 10)));
  CollisionTest::OneFrameActor shape(HvxRect(25, 5, 25, 5), false, {{5, 5}, {25, 25}, {-100, 5}});
  DynamicObject object;
  object.AddCollisionData(&shape.actor, 0, 0);
  object.Update();  // world rectangle (25, 5, 25, 5): columns and rows 0..2
  struct Case {
    int direction;
    std::vector<std::uint8_t> ids;
  };
  // A straight direction lists the cells that the rectangle's own edge on that side lies in, not
  // those beyond it. A diagonal one lists both edges and then the corner cell, without removing
  // repeats: for 5 that is the top edge 2, 12, 22, the right edge 20, 21, 22, and the corner 22
  // once more.
  const Case cases[] = {
      {1, {2, 12, 22}},
      {2, {0, 10, 20}},
      {3, {0, 1, 2}},
      {4, {20, 21, 22}},
      {5, {2, 12, 22, 20, 21, 22, 22}},
      {8, {0, 10, 20, 0, 1, 2, 0}},
      {0, {}},
  };
  // Starts with a stray value to show that each call replaces the contents of the list; direction
  // 0 must leave it empty.
  std::vector<std::uint8_t> ids{99};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    map.GetCollidedCellsIDWithBoundingRectangle(&object, c.direction, ids);
    EXPECT_EQ(ids, c.ids);
  }
  // Hot spots at (5, 5), (25, 25) and far left of the map, each looking up.
  map.GetCollidedCellsIDWithHotSpots(&object, 1, ids);
  // Unlike the edges, hot spots look one cell further: (5, 5) in cell (0, 0) finds id 1 in row 1,
  // and (25, 25) in cell (2, 2) finds id 23 in row 3. The spot left of the map adds no entry at
  // all, as the unsigned bytes of the list could not hold -1.
  EXPECT_EQ(ids, (std::vector<std::uint8_t>{1, 23}));
}

TEST_F(TileMapTest, SavedMapLoadsWithEveryCellsTile) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(SampleText()));
  map.SetBoundingRectangle(HvxRect(64, 0, 96, 0));
  map.SetPosition({7, 8});
  map.SetZCollision(3);
  // Gives the animated tile a timer other than 0, so the last check can tell that the animation
  // state is saved as well.
  map.Update(0.3f);
  const Bytes bytes = SaveBytes(map);
  // Moves the counter away from the value in the record, so finding 2 after the load shows that
  // Load put it back.
  TileMap::SetIdCounter(40);

  TileMap loaded;
  ASSERT_TRUE(CollisionTest::LoadAll(loaded, bytes));
  EXPECT_EQ(SaveBytes(loaded), bytes);
  EXPECT_EQ(loaded.id, map.id);
  EXPECT_EQ(TileMap::GetIdCounter(), 2u);  // restored from the record
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 2; ++r) {
      const Cell* original = map.GetCell(c, r);
      const Cell* copy = loaded.GetCell(c, r);
      EXPECT_EQ(copy->isUsed, original->isUsed);
      EXPECT_EQ(copy->myTileIndex, original->myTileIndex);
      // The two maps hold separate tile vectors, so their pointers cannot be equal. Each is turned
      // into an index in its own vector, with -1 for no tile.
      EXPECT_EQ(copy->MyTile ? copy->MyTile - loaded.tiles.data() : -1,
                original->MyTile ? original->MyTile - map.tiles.data() : -1);
    }
  }
  EXPECT_FLOAT_EQ(loaded.tiles[0].timer, 0.3f);
}

TEST_F(TileMapTest, CopyKeepsSizesButNotContents) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(SampleText()));
  // Clone hands over a new map that the caller must delete, hence the unique_ptr. It takes the
  // next id and has the same number of tiles and cells, but the tiles have no frames and the cells
  // are unused until the copy is filled itself.
  std::unique_ptr<TileMap> copy(map.Clone());
  EXPECT_EQ(copy->id, map.id + 1);
  EXPECT_EQ(copy->NumberOfColumns, 3);
  EXPECT_EQ(copy->tiles.size(), 2u);
  EXPECT_EQ(copy->tiles[0].numberOfFrames, 0);
  EXPECT_FALSE(copy->GetCellUsed(0, 0));
  EXPECT_EQ(copy->GetCell(0, 0)->GetTileId(), -1);
}

TEST_F(TileMapTest, CorruptRecordsFailTheLoad) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(SampleText()));
  const Bytes good = SaveBytes(map);
  // Offsets: kind 0, counter 4, id 8, rectangle 12, position 28, Z 36,
  // Dimension 37, Width 41, Height 45, rows 49, columns 53, tiles 57, then
  // tile 0 at 61 (frame count, 2 frames of 9 bytes, current frame at 83).
  const std::size_t firstCell = good.size() - 6 * TileMap::kCellStreamSize;
  struct Case {
    const char* name;
    std::size_t offset;
    std::int32_t value;
  };
  // Values just past a limit: the width must be 3 * 32 = 96, the animated tile has frames 0 and 1,
  // and the cells may name tiles 0 and 1, or -1 for none.
  const Case cases[] = {
      {"another kind", 0, 2},
      {"cell size 0", 37, 0},
      {"width not cell size times columns", 41, 97},
      {"negative rows", 49, -2},
      {"huge columns", 53, 1 << 30},
      {"tile count past the bytes", 57, 100000},
      {"negative frame count", 61, -1},
      {"current frame past the frames", 83, 2},
      {"cell naming a missing tile", firstCell, 2},
      {"cell index below -1", firstCell, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    CollisionTest::PutI32(bad, c.offset, c.value);
    TileMap target;
    // TryLoad looks at the result of Load alone. LoadAll also returns false when bytes are left
    // over, which could hide a Load that accepted the bad value.
    EXPECT_FALSE(CollisionTest::TryLoad(target, bad));
    EXPECT_TRUE(target.cells.empty());
  }
  for (std::size_t length = 0; length < good.size(); ++length) {
    TileMap target;
    EXPECT_FALSE(CollisionTest::TryLoad(target, Bytes(good.begin(), good.begin() + length))) << length;
  }
}

}  // namespace

// Tile maps, their tiles and cells driven by scripts: a map read from a
// file of the game's folder, placed and queried, a cell read and changed,
// and what a script may not do to them (files from elsewhere, dead
// handles, indices that name no cell, tiles of another map).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "tests/collision2d/CollisionWorldSupport.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace script_tile_map_test {

using Collision2D::TileMap;
using CollisionTest::MapText;
using Halvex::ScriptTables::PushCollisionObject;

class ScriptTileMapTest : public HalvexTest::ScriptFixture {
protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // Three columns, two rows, cells of 32: an animated tile (ids 7, 9;
    // images 4, 5) and a still one (id 3, image 0).
    mapFile = folder / "maps" / "ground.txt";
    std::filesystem::create_directories(mapFile.parent_path());
    std::ofstream(mapFile, std::ios::binary)
        << MapText(3, 2, 32, {{{"0.5", "0.25"}, {4, 5}, {7, 9}}, {{"1"}, {0}, {3}}}, {{0, 0, 0}, {2, 1, 1}, {1, 0, 1}});
    lua_pushstring(L, mapFile.string().c_str());
    lua_setglobal(L, "mapFile");
  }

  void Push(const char* name, Collision2D::ScriptSlots* object) {
    PushCollisionObject(L, object);
    lua_setglobal(L, name);
  }

  std::filesystem::path mapFile;
};

// The map's own table over a map in a collision layer: read, placed, its
// cells queried and one of them changed; the change is what the map saves.
TEST_F(ScriptTileMapTest, AScriptReadsAMapAndChangesACell) {
  auto* map = new TileMap();
  Math::Vector2D at(100, 50);
  const std::uint32_t id = collision->AddObject(map, static_cast<std::uint8_t>(MakeLayer().GetCollisionId()), &at);
  ASSERT_NE(id, 0u);
  Push("map", map);
  ASSERT_EQ(Run(R"(
    map:ReadInformation(mapFile)
    assert(map:Dimension() == 32 and map:NumberOfColumns() == 3 and map:NumberOfRows() == 2)
    assert(map:Width() == 96 and map:Height() == 64)
    local p = CreatePoint(); p.X, p.Y = 100, 50
    map:SetPosition(p)
    map:SetZCollision(258)
    map:SetBoundingRectangle(64, 0, 96, 0)
    local r = map:GetBoundingRectangle()
    assert(r.top == 64 and r.right == 96)
    -- (131.9, 50) is in cell (0, 0); its neighbour to the right is (1, 0).
    local q = CreatePoint(); q.X, q.Y = 131.9, 50
    assert(map:GetCollidedCellId(q, 4) == 3)
    assert(map:GetCollidedCellId(q, 2) == 255)
    assert(map:GetCellUsed(2, 1) and not map:GetCellUsed(1, 1))
    local cell = map:GetCell(0, 0)
    assert(cell:Id() == 7 and cell:MyImage() == 4 and cell.isUsed and cell.myTileIndex == 0)
    local tile = cell.MyTile
    assert(tile:CurrentId() == 7 and tile:CurrentImage() == 4 and tile.isActivated)
    -- The empty cell (1, 1) takes the still tile of cell (2, 1).
    local empty = map:GetCell(1, 1)
    assert(empty:Id() == 255 and empty:MyImage() == 0 and empty.MyTile == nil and empty.myTileIndex == -1)
    empty.MyTile = map:GetCell(2, 1).MyTile
    empty.isUsed = true
    assert(empty:Id() == 3 and empty.myTileIndex == 1)
    -- Stopping a tile's animation through its property.
    tile.isActivated = false
    -- Cell (0, 0) loses its tile by index.
    cell.myTileIndex = -1
    assert(cell:Id() == 255 and cell.MyTile == nil)
  )"),
            "");
  EXPECT_EQ(map->zCollision, 2);
  EXPECT_EQ(map->position, Math::Vector2D(100, 50));
  EXPECT_TRUE(map->GetCellUsed(1, 1));
  EXPECT_EQ(map->GetCell(1, 1)->MyTile, &map->tiles[1]);
  EXPECT_EQ(map->tiles[0].isActivated, 0);
  EXPECT_EQ(map->GetCell(0, 0)->MyTile, nullptr);
  // What the script made is what a saved map brings back.
  Core::MemoryFile out;
  map->Save(out);
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  TileMap loaded;
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(loaded.GetCell(1, 1)->myTileIndex, 1);
  EXPECT_EQ(loaded.GetCell(1, 1)->GetTileId(), 3);
  EXPECT_EQ(loaded.GetCell(0, 0)->myTileIndex, -1);
}

// The ids along a dynamic object's edges and under its hot spots.
TEST_F(ScriptTileMapTest, CollidedCellsOfADynamicObjectArriveAsLists) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(CollisionTest::FullMapText(4, 4, 10)));
  HalvexTest::BoxActor box;
  std::unique_ptr<Collision2D::DynamicObject> dynamic(HalvexTest::NewBoxObject(box));
  dynamic->SetPosition(Math::Vector2D(20, 20));
  dynamic->Update();
  Collision2D::HvxRect r;
  dynamic->GetCurrentBoundingRectangle(r);
  std::vector<std::uint8_t> expected;
  map.GetCollidedCellsIDWithBoundingRectangle(dynamic.get(), 1, expected);
  ASSERT_FALSE(expected.empty());
  Push("map", &map);
  Push("object", dynamic.get());
  lua_pushnumber(L, expected.size());
  lua_setglobal(L, "count");
  lua_pushnumber(L, expected.front());
  lua_setglobal(L, "first");
  ASSERT_EQ(Run(R"(
    local ids = map:GetCollidedCellsIDWithBoundingRectangle(object, 1)
    assert(#ids == count and ids[1] == first, #ids)
    assert(#map:GetCollidedCellsIDWithBoundingRectangle(object, 9) == 0)
    assert(type(map:GetCollidedCellsIDWithHotSpots(object, 1)) == "table")
    -- Not a dynamic object: nothing.
    assert(select("#", map:GetCollidedCellsIDWithBoundingRectangle(map, 1)) == 0)
    assert(select("#", map:GetCollidedCellsIDWithHotSpots({}, 1)) == 0)
  )"),
            "");
}

// Files from outside the game's folder, and things that are no file, are
// never read; the map stays as it was.
TEST_F(ScriptTileMapTest, ReadsOnlyPlainFilesOfTheGamesFolder) {
  std::filesystem::create_directories(folder.parent_path() / (folder.filename().string() + "_outside"));
  const std::filesystem::path outside = folder.parent_path() / (folder.filename().string() + "_outside") / "m.txt";
  std::ofstream(outside, std::ios::binary) << MapText(1, 1, 8, {{{"1"}, {0}, {1}}}, {{0, 0, 0}});
  std::filesystem::create_symlink(outside, folder / "link.txt");
  std::filesystem::create_directories(folder / "folder.txt");
  TileMap map;
  Push("map", &map);
  lua_pushstring(L, outside.string().c_str());
  lua_setglobal(L, "outside");
  lua_pushstring(L, (folder / "link.txt").string().c_str());
  lua_setglobal(L, "link");
  lua_pushstring(L, (folder / "maps" / ".." / ".." / (folder.filename().string() + "_outside") / "m.txt").string().c_str());
  lua_setglobal(L, "climbing");
  lua_pushstring(L, (folder / "folder.txt").string().c_str());
  lua_setglobal(L, "directory");
  EXPECT_EQ(Run(R"(
    for _, path in ipairs({ outside, link, climbing, directory, "/dev/zero", "/etc/passwd", "", "missing.txt" }) do
      map:ReadInformation(path)
      assert(map:NumberOfColumns() == 0, path)
    end
  )"),
            "");
  EXPECT_NE(Run("map:ReadInformation({})"), "");
  EXPECT_EQ(map.NumberOfColumns, 0);
  std::filesystem::remove_all(outside.parent_path());
}

// Bad arguments: a script error or nothing, never a change made from a
// value that names nothing.
TEST_F(ScriptTileMapTest, BadArgumentsRaiseOrChangeNothing) {
  TileMap map;
  ASSERT_TRUE(map.ReadInformationText(MapText(3, 2, 32, {{{"1"}, {0}, {7}}, {{"1"}, {1}, {3}}}, {{0, 0, 0}})));
  map.SetPosition(Math::Vector2D(5, 6));
  TileMap other;
  ASSERT_TRUE(other.ReadInformationText(MapText(1, 1, 8, {{{"1"}, {0}, {1}}}, {{0, 0, 0}})));
  Push("map", &map);
  Push("other", &other);
  struct Case {
    const char* code;
    bool raises;
  };
  const Case cases[] = {
      {"map:GetCell('a', 1)", true},
      {"map:GetCellUsed(0, {})", true},
      {"map:SetBoundingRectangle(1, 2, 3, 'x')", true},
      {"map:SetZCollision('high')", true},
      {"map:SetPosition({ X = 'a', Y = 1 })", true},
      {"map:GetCollidedCellId(CreatePoint(), 'up')", true},
      {"map.Dimension(other:GetCell(0, 0))", true},  // a cell is no map
      {"map.Dimension(nil)", true},
      {"map:GetCell(0, 0).myTileIndex = 'one'", true},
      {"map:GetCell(0, 0).nothing = 1", true},
      {"assert(map:GetCell(0/0, 0) == nil and map:GetCell(4294967296, 0) == nil)", false},
      {"assert(map:GetCell(-1, 0) == nil and map:GetCell(3, 0) == nil and map:GetCell(0, 2) == nil)", false},
      {"assert(map:GetCell(1e300, 1e300) == nil and map:GetCell(-1/0, 0) == nil)", false},
      {"assert(not map:GetCellUsed(0/0, 0/0) and not map:GetCellUsed(4294967296, 0))", false},
      {"assert(map:GetCollidedCellId(CreatePoint(), 0/0) == 255)", false},
      {"local p = CreatePoint(); p.X = 0/0; assert(map:GetCollidedCellId(p, 4) == 255)", false},
      {"assert(select('#', map:GetCollidedCellId(5, 4)) == 0)", false},
      {"map:SetPosition({ X = 0/0, Y = 1 })", false},
      {"map:SetPosition({ X = 1/0, Y = 1 })", false},
      {"map:SetPosition(7)", false},
      {"map:SetBoundingRectangle(0/0, 0, 1, 1)", false},
      {"map:SetBoundingRectangle(1e300, 0, 1, 1)", false},
      {"map:SetZCollision(0/0)", false},
      {"assert(select('#', map:GetCell(1)) == 0 and select('#', map:SetBoundingRectangle(1, 2, 3)) == 0)", false},
      {"local c = map:GetCell(1, 1); c.myTileIndex = 2; c.myTileIndex = 1e300; c.myTileIndex = 0/0", false},
      {"local c = map:GetCell(1, 1); c.myTileIndex = 0.5; c.myTileIndex = -2", false},
      {"map:GetCell(1, 1).MyTile = other:GetCell(0, 0).MyTile", false},  // another map's tile
      {"map:GetCell(1, 1).MyTile = map", false},
      {"map:GetCell(1, 1).MyTile = 5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run(c.code);
    EXPECT_EQ(!error.empty(), c.raises) << error;
  }
  EXPECT_EQ(map.position, Math::Vector2D(5, 6));
  EXPECT_EQ(map.zCollision, 0);
  EXPECT_EQ(map.boundingRectangle.top, 0.0f);
  EXPECT_EQ(map.GetCell(1, 1)->MyTile, nullptr);
  EXPECT_EQ(map.GetCell(1, 1)->myTileIndex, -1);
  EXPECT_EQ(map.GetCell(0, 0)->myTileIndex, 0);
}

// A map's tiles and cells go when it reads a new grid, and the map goes
// with its layer: a script that kept their handles gets an error.
TEST_F(ScriptTileMapTest, HandlesOfReplacedTilesCellsAndRemovedMapsAreDead) {
  auto* map = new TileMap();
  Math::Vector2D at(0, 0);
  const std::uint32_t id = collision->AddObject(map, static_cast<std::uint8_t>(MakeLayer().GetCollisionId()), &at);
  ASSERT_NE(id, 0u);
  Push("map", map);
  ASSERT_EQ(Run(R"(
    map:ReadInformation(mapFile)
    keptCell = map:GetCell(0, 0)
    keptTile = keptCell.MyTile
    map:ReadInformation(mapFile)
    assert(not pcall(function() return keptCell:Id() end))
    assert(not pcall(function() return keptTile:CurrentId() end))
    assert(not pcall(function() keptCell.MyTile = nil end))
    assert(not pcall(function() return keptTile.isActivated end))
    keptCell = map:GetCell(0, 0)
  )"),
            "");
  collision->RemoveObject(id);
  EXPECT_NE(Run("map:Dimension()"), "");
  EXPECT_NE(Run("keptCell.isUsed = false"), "");
}

}  // namespace script_tile_map_test
}  // namespace

#pragma once
// Helpers of the collision-world tests: tile-map text files written from a
// description, actors with one frame, and a fixture that also restores the
// tile-map and layer counters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace CollisionTest {

struct TileText {
  std::vector<std::string> delays;  // as written
  std::vector<std::uint32_t> images;
  std::vector<std::uint32_t> ids;
};

struct CellText {
  int column, row, tile;
};

// A tile-map file with labels of the widths the reader skips.
inline std::string MapText(int columns, int rows, int dimension, const std::vector<TileText>& tiles,
                           const std::vector<CellText>& cells, const char* lineEnd = "\n") {
  const std::string n = lineEnd;
  std::string text;
  text += "Co=" + std::to_string(columns) + n;
  text += "Ro=" + std::to_string(rows) + n;
  text += "Dim: " + std::to_string(dimension) + n;
  text += "NumOfTiles: " + std::to_string(tiles.size()) + n;
  text += n;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    const TileText& tile = tiles[t];
    text += "Tile " + std::to_string(t) + n;
    text += "Frm: " + std::to_string(tile.delays.size()) + n;
    auto list = [&](const std::string& label, auto values, auto toText) {
      text += label;
      for (std::size_t i = 0; i < values.size(); ++i) text += (i ? " " : "") + toText(values[i]);
      text += n;
    };
    list("Delays:    ", tile.delays, [](const std::string& s) { return s; });
    list("Images:      ", tile.images, [](std::uint32_t v) { return std::to_string(v); });
    list("Ids:", tile.ids, [](std::uint32_t v) { return std::to_string(v); });
    text += n;
  }
  text += "UsedCells:  " + std::to_string(cells.size()) + n;
  for (const CellText& c : cells) {
    text += "(" + std::to_string(c.column) + "," + std::to_string(c.row) + "," + std::to_string(c.tile) + ")" + n;
  }
  return text;
}

// One tile per id, each with one frame.
inline std::vector<TileText> SingleFrameTiles(std::initializer_list<std::uint32_t> ids) {
  std::vector<TileText> tiles;
  for (std::uint32_t id : ids) tiles.push_back({{"1"}, {id + 100}, {id}});
  return tiles;
}

// Every cell of a columns x rows map used, cell (c, r) with tile c * rows + r
// whose id is 10 * c + r.
inline std::string FullMapText(int columns, int rows, int dimension) {
  std::vector<TileText> tiles;
  std::vector<CellText> cells;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      tiles.push_back({{"1"}, {0}, {static_cast<std::uint32_t>(10 * c + r)}});
      cells.push_back({c, r, c * rows + r});
    }
  }
  return MapText(columns, rows, dimension, tiles, cells);
}

// An actor of one animation with one frame: a bounding rectangle, and
// optionally the rectangle's outline as four segments and hot spots.
struct OneFrameActor {
  Collision2D::CollisionFrame frame;
  Collision2D::CollisionAnimation animation;
  Collision2D::CollisionActor actor;
  OneFrameActor(const Collision2D::HvxRect& rectangle, bool outline,
                const std::vector<Math::Vector2D>& hotSpots = {}) {
    frame.SetBoundingRectangle(rectangle, true);
    if (outline) {
      const Math::Vector2D bl(rectangle.left, rectangle.bottom), br(rectangle.right, rectangle.bottom);
      const Math::Vector2D tr(rectangle.right, rectangle.top), tl(rectangle.left, rectangle.top);
      frame.AddLineSegment(bl, br, 1, true);
      frame.AddLineSegment(br, tr, 2, true);
      frame.AddLineSegment(tr, tl, 3, true);
      frame.AddLineSegment(tl, bl, 4, true);
    }
    for (const Math::Vector2D& p : hotSpots) frame.AddHotSpot(p, true);
    animation.AddCollisionFrame(&frame);
    actor.AddCollisionAnimation(&animation);
  }
};

class WorldFixture : public GlobalsFixture {
protected:
  void SetUp() override {
    GlobalsFixture::SetUp();
    RestoreWorld();
  }
  void TearDown() override {
    RestoreWorld();
    GlobalsFixture::TearDown();
  }
  static void RestoreWorld() {
    Collision2D::TileMap::ResetIdCounter();
    Collision2D::CollisionLayer::SetLayerCounter(0);
  }
};

}  // namespace CollisionTest

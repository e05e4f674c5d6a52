// Dynamic objects against a tile map. Cells entered during the frame's
// motion become new entries (with the position at which the object would
// stand on the face it met, and the face's normal); cells merely touched
// become static entries. Side codes: 1 left face (met moving right), 2 right
// face, 3 bottom face (met moving up), 6 top face, and the corners 4 = 1 + 3,
// 5 = 2 + 3, 7 = 1 + 6, 8 = 2 + 6.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"

namespace Collision2D {

namespace {

Math::Vector2D NormalOfSide(std::int32_t side) {
  switch (side) {
    case 1: return Math::Vector2D(-1.0f, 0.0f);
    case 2: return Math::Vector2D(1.0f, 0.0f);
    case 3: return Math::Vector2D(0.0f, -1.0f);
    case 6: return Math::Vector2D(0.0f, 1.0f);
    case 4: return Math::Vector2D(-1.0f, -1.0f);
    case 5: return Math::Vector2D(1.0f, -1.0f);
    case 7: return Math::Vector2D(-1.0f, 1.0f);
    case 8: return Math::Vector2D(1.0f, 1.0f);
    default: return Math::Vector2D();
  }
}

// The grid line after a cell index, without integer overflow for the
// far-off indices of rectangles outside the map.
float LineAfter(std::int32_t index) { return static_cast<float>(static_cast<std::int64_t>(index) + 1); }

std::int32_t ClampIndex(std::int32_t index, std::int32_t count) {
  if (index > count - 1) index = count - 1;
  if (index < 0) index = 0;
  return index;
}

// Truncated indices of a rectangle in map coordinates.
struct RectangleCells {
  std::int32_t left, right, top, bottom;
};

}  // namespace

void TileMap::SweepColumn(TMAP_C& record, std::int32_t column, std::int32_t firstRow, std::int32_t lastRow,
                          std::int32_t side, const Math::Vector2D& normal, const Math::Vector2D& entryPosition,
                          bool& hit) const {
  if (column < 0 || column >= NumberOfColumns) return;
  // Cells outside the grid are skipped, so the range is clamped first.
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, NumberOfRows - 1);
  for (std::int32_t row = firstRow; row <= lastRow; ++row) {
    AddCellEntry(record, column, row, side, 0, entryPosition, normal, 0.0f, hit);
  }
}

void TileMap::SweepRow(TMAP_C& record, std::int32_t row, std::int32_t firstColumn, std::int32_t lastColumn,
                       std::int32_t side, const Math::Vector2D& normal, const Math::Vector2D& entryPosition,
                       bool& hit) const {
  if (row < 0 || row >= NumberOfRows) return;
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, NumberOfColumns - 1);
  for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
    AddCellEntry(record, column, row, side, 0, entryPosition, normal, 0.0f, hit);
  }
}

void TileMap::Collide(DynamicObject* object, std::uint8_t layerIndex) {
  if (!object) return;
  const bool hit = object->boundingRectangleCheckingTileMap ? CollideByBoundingRectangle(object)
                                                            : CollideByHotSpots(object);
  if (!hit) return;
  // Named by the layer slot, which is what readers resolve against the
  // layer; a map outside any layer falls back to its serial id.
  const std::uint32_t code = kTileMapBase + (slot != 0 ? slot : id);
  CollisionResults& results = object->collisionResults;
  results.tileMapHits.UnderConstruction().id = MakeCollisionId(code, layerIndex, zCollision);
  results.CommitTileMapHit();
}

void TileMap::CollideEdge(DynamicObject* object, std::int32_t side, bool& hit) {
  if (!object) return;
  const HvxRect& r = object->currentBoundingRectangle;
  const RectangleCells now{IndexOf(r.left - position.x), IndexOf(r.right - position.x), IndexOf(r.top - position.y),
                           IndexOf(r.bottom - position.y)};
  std::int32_t firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
  switch (side) {
    case 1: firstColumn = lastColumn = now.right; firstRow = now.bottom; lastRow = now.top; break;
    case 2: firstColumn = lastColumn = now.left; firstRow = now.bottom; lastRow = now.top; break;
    case 3: firstRow = lastRow = now.top; firstColumn = now.left; lastColumn = now.right; break;
    case 6: firstRow = lastRow = now.bottom; firstColumn = now.left; lastColumn = now.right; break;
    default: return;
  }
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, NumberOfColumns - 1);
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, NumberOfRows - 1);
  TMAP_C& record = object->collisionResults.tileMapHits.UnderConstruction();
  for (std::int32_t column = firstColumn; column <= lastColumn; ++column) {
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
      if (!GetCellUsed(column, row)) continue;
      TMAP_DATA_BASE entry;
      entry.id = static_cast<std::uint8_t>(CellAt(column, row).GetTileId());
      entry.cellX = column;
      entry.cellY = row;
      entry.collisionSide = side;
      entry.hotSpotIndex = 0;
      record.AddStaticEntry(entry);
      hit = true;
    }
  }
}

bool TileMap::CollideByBoundingRectangle(DynamicObject* object) {
  TMAP_C& record = object->collisionResults.tileMapHits.UnderConstruction();
  record.owner = owner;
  if (Dimension <= 0 || cells.empty()) return false;

  const HvxRect& o = object->oldBoundingRectangle;
  const HvxRect& n = object->currentBoundingRectangle;
  const RectangleCells before{IndexOf(o.left - position.x), IndexOf(o.right - position.x),
                              IndexOf(o.top - position.y), IndexOf(o.bottom - position.y)};
  const RectangleCells now{IndexOf(n.left - position.x), IndexOf(n.right - position.x), IndexOf(n.top - position.y),
                           IndexOf(n.bottom - position.y)};

  const std::int32_t h = before.right < now.right ? 1 : (before.left > now.left ? 2 : 0);
  const std::int32_t v = before.top < now.top ? 3 : (before.bottom > now.bottom ? 6 : 0);

  const Math::Vector2D& p1 = object->position;
  const float d = static_cast<float>(Dimension);
  const float eL = n.left - p1.x;
  const float eR = n.right - p1.x;
  const float eT = n.top - p1.y;
  const float eB = n.bottom - p1.y;

  bool hit = false;
  auto rightSweep = [&](std::int32_t firstRow, std::int32_t lastRow) {
    const Math::Vector2D at(position.x + d * static_cast<float>(now.right) - eR, p1.y);
    SweepColumn(record, now.right, firstRow, lastRow, 1, NormalOfSide(1), at, hit);
  };
  auto leftSweep = [&](std::int32_t firstRow, std::int32_t lastRow) {
    const Math::Vector2D at(position.x + d * LineAfter(now.left) - eL, p1.y);
    SweepColumn(record, now.left, firstRow, lastRow, 2, NormalOfSide(2), at, hit);
  };
  auto topSweep = [&](std::int32_t firstColumn, std::int32_t lastColumn) {
    const Math::Vector2D at(p1.x, position.y + d * static_cast<float>(now.top) - eT);
    SweepRow(record, now.top, firstColumn, lastColumn, 3, NormalOfSide(3), at, hit);
  };
  auto bottomSweep = [&](std::int32_t firstColumn, std::int32_t lastColumn) {
    const Math::Vector2D at(p1.x, position.y + d * LineAfter(now.bottom) - eB);
    SweepRow(record, now.bottom, firstColumn, lastColumn, 6, NormalOfSide(6), at, hit);
  };
  auto edges = [&](std::initializer_list<std::int32_t> sides) {
    for (std::int32_t side : sides) CollideEdge(object, side, hit);
  };

  // Diagonal moves sweep the old ranges, so the cell entered diagonally is
  // only reported when an old range reaches it.
  switch (h + v) {
    case 0: edges({6, 3, 2, 1}); break;
    case 1: rightSweep(now.bottom, now.top); edges({3, 2, 6}); break;
    case 2: leftSweep(now.bottom, now.top); edges({3, 1, 6}); break;
    case 3: topSweep(now.left, now.right); edges({1, 2, 6}); break;
    case 6: bottomSweep(now.left, now.right); edges({3, 2, 1}); break;
    case 4: rightSweep(before.bottom, before.top); topSweep(before.left, before.right); edges({2, 6}); break;
    case 5: leftSweep(before.bottom, before.top); topSweep(before.left, before.right); edges({1, 6}); break;
    case 7: rightSweep(before.bottom, before.top); bottomSweep(before.left, before.right); edges({3, 2}); break;
    case 8: leftSweep(before.bottom, before.top); bottomSweep(before.left, before.right); edges({3, 1}); break;
    default: break;
  }
  return hit;
}

void TileMap::AddHotSpotEntry(TMAP_C& record, std::int32_t column, std::int32_t row, std::int32_t side,
                              std::int32_t hotSpotIndex, const Math::Vector2D& entryPosition, float zAngle,
                              bool& hit) const {
  AddCellEntry(record, column, row, side, hotSpotIndex, entryPosition, NormalOfSide(side), zAngle, hit);
}

void TileMap::AddCellEntry(TMAP_C& record, std::int32_t column, std::int32_t row, std::int32_t side,
                           std::int32_t hotSpotIndex, const Math::Vector2D& entryPosition,
                           const Math::Vector2D& normal, float zAngle, bool& hit) const {
  if (!GetCellUsed(column, row)) return;
  TMAP_DATA entry;
  entry.id = static_cast<std::uint8_t>(CellAt(column, row).GetTileId());
  entry.cellX = column;
  entry.cellY = row;
  entry.collisionSide = side;
  entry.hotSpotIndex = hotSpotIndex;
  entry.position = entryPosition;
  entry.normal = normal;
  entry.zAngle = zAngle;
  record.AddNewEntry(entry);
  hit = true;
}

void TileMap::CollideHotSpot(DynamicObject* object, std::int32_t hotSpotIndex, bool& hit) {
  if (!object || hotSpotIndex < 0 || static_cast<std::size_t>(hotSpotIndex) >= object->currentHotSpots.size()) return;
  std::int32_t column = 0, row = 0;
  CellOfPoint(object->currentHotSpots[static_cast<std::size_t>(hotSpotIndex)], column, row);
  column = ClampIndex(column, NumberOfColumns);
  row = ClampIndex(row, NumberOfRows);
  if (!GetCellUsed(column, row)) return;
  TMAP_DATA_BASE entry;
  entry.id = static_cast<std::uint8_t>(CellAt(column, row).GetTileId());
  entry.cellX = column;
  entry.cellY = row;
  entry.collisionSide = 0;
  entry.hotSpotIndex = hotSpotIndex;
  object->collisionResults.tileMapHits.UnderConstruction().AddStaticEntry(entry);
  hit = true;
}

bool TileMap::CollideByHotSpots(DynamicObject* object) {
  TMAP_C& record = object->collisionResults.tileMapHits.UnderConstruction();
  record.owner = owner;
  const CollisionFrame* frame = object->GetCurrentCollisionFrame();
  if (!frame || Dimension <= 0 || cells.empty()) return false;
  // Entries of the world lists past the frame's count belong to other frames.
  const std::size_t count =
      std::min({frame->hotSpots.size(), object->oldHotSpots.size(), object->currentHotSpots.size()});

  const Math::Vector2D& p0 = object->oldPosition;
  const Math::Vector2D& p1 = object->position;
  const Math::Vector2D motion = p1 - p0;
  const float d = static_cast<float>(Dimension);
  const float zAngle = object->oldOrientation;
  bool hit = false;

  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t index = static_cast<std::int32_t>(i);
    const Math::Vector2D& q0 = object->oldHotSpots[i];
    const Math::Vector2D& q1 = object->currentHotSpots[i];
    const Math::Vector2D offset = q1 - p1;
    std::int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    CellOfPoint(q0, c0, r0);
    CellOfPoint(q1, c1, r1);
    // A hot spot outside the map counts as lying in the nearest border cell.
    c0 = ClampIndex(c0, NumberOfColumns);
    r0 = ClampIndex(r0, NumberOfRows);
    c1 = ClampIndex(c1, NumberOfColumns);
    r1 = ClampIndex(r1, NumberOfRows);
    const std::int32_t h = c0 < c1 ? 1 : (c0 > c1 ? 2 : 0);
    const std::int32_t v = r0 < r1 ? 3 : (r0 > r1 ? 6 : 0);
    const std::int32_t m = h + v;

    // Where the object stands when the hot spot is on a column line (sides
    // 1, 2) or a row line (sides 3, 6), along the object's path. A path
    // without motion along the other axis (a cell change through rotation
    // alone) keeps the object's own coordinate instead of dividing by zero.
    auto onColumnLine = [&](float lineX) {
      const float x = position.x + d * lineX - offset.x;
      const float y = motion.x != 0.0f ? p0.y + (x - p0.x) * motion.y / motion.x : p1.y;
      return Math::Vector2D(x, y);
    };
    auto onRowLine = [&](float lineY) {
      const float y = position.y + d * lineY - offset.y;
      const float x = motion.y != 0.0f ? p0.x + (y - p0.y) * motion.x / motion.y : p1.x;
      return Math::Vector2D(x, y);
    };

    switch (m) {
      case 0: CollideHotSpot(object, index, hit); break;
      case 1:
        AddHotSpotEntry(record, c1, r1, 1, index,
                        Math::Vector2D(position.x + d * static_cast<float>(c1) - offset.x, p1.y), zAngle, hit);
        break;
      case 2:
        AddHotSpotEntry(record, c1, r1, 2, index, Math::Vector2D(position.x + d * LineAfter(c1) - offset.x, p1.y),
                        zAngle, hit);
        break;
      case 3:
        AddHotSpotEntry(record, c1, r1, 3, index,
                        Math::Vector2D(p1.x, position.y + d * static_cast<float>(r1) - offset.y), zAngle, hit);
        break;
      case 6:
        AddHotSpotEntry(record, c1, r1, 6, index, Math::Vector2D(p1.x, position.y + d * LineAfter(r1) - offset.y),
                        zAngle, hit);
        break;
      default: {  // 4, 5, 7, 8: the hot spot changed column and row
        const std::int32_t hSide = h;  // 1 moving right, 2 moving left
        const std::int32_t vSide = v;  // 3 moving up, 6 moving down
        // The faces met lie on the grid lines the corner sits on.
        const float cornerColumn = h == 1 ? static_cast<float>(c1) : LineAfter(c1);
        const float cornerRow = v == 3 ? static_cast<float>(r1) : LineAfter(r1);
        // The corner the motion approaches, in the object's position frame,
        // so the side test follows the hot spot's own path.
        const Math::Vector2D corner(position.x + d * cornerColumn - offset.x, position.y + d * cornerRow - offset.y);
        const float s = (corner.x - p0.x) * motion.y - (corner.y - p0.y) * motion.x;
        const bool verticalFirst = (m == 4 || m == 8) ? s < 0.0f : s > 0.0f;
        if (s == 0.0f) {
          AddHotSpotEntry(record, c1, r1, m, index, corner, zAngle, hit);
        } else if (verticalFirst) {
          AddHotSpotEntry(record, c1, r0, hSide, index, onColumnLine(cornerColumn), zAngle, hit);
          AddHotSpotEntry(record, c1, r1, vSide, index, onRowLine(cornerRow), zAngle, hit);
        } else {
          AddHotSpotEntry(record, c0, r1, vSide, index, onRowLine(cornerRow), zAngle, hit);
          AddHotSpotEntry(record, c1, r1, hSide, index, onColumnLine(cornerColumn), zAngle, hit);
        }
        break;
      }
    }
  }
  return hit;
}

}  // namespace Collision2D

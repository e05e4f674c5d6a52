#pragma once
// Uniform grid over a collision layer's world. Each cell lists the dynamic
// objects (by slot), static circles and static segments (by index in the
// layer's arrays) that touch it; the broad phase pairs only objects that
// share a cell. Cells also carry their four edges for the debug view.

#include <cstdint>
#include <vector>

#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

// Index list of a cell. The capacity is the logical allocation the stream
// records; it grows by exactly 10 entries when a full list is appended to.
class CellIndexList {
public:
  static constexpr std::int32_t kGrowth = 10;

  void Append(std::uint32_t value);
  bool Contains(std::uint32_t value) const;
  void ClearEntries() { entries_.clear(); }

  std::int32_t Capacity() const { return capacity_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  std::uint32_t operator[](std::size_t index) const { return entries_[index]; }
  const std::vector<std::uint32_t>& Entries() const { return entries_; }

  void Save(Core::File& file) const;
  bool Load(Core::File& file);

private:
  std::int32_t capacity_ = 0;
  std::vector<std::uint32_t> entries_;
};

class PartitionCell {
public:
  CellIndexList dynamicObjects;
  CellIndexList staticCircles;
  CellIndexList staticLineSegments;
  // Relative to the grid's origin, each running clockwise around the cell
  // so that its normal points out of it.
  Math::LineSegment2D topEdge;
  Math::LineSegment2D leftEdge;
  Math::LineSegment2D rightEdge;
  Math::LineSegment2D bottomEdge;
};

class LayerPartition {
public:
  // A grid larger than this is refused: no real level comes near it, and
  // it bounds what a stream can make us allocate.
  static constexpr std::int64_t kMaxCells = 1 << 20;
  // Three empty lists and four edges.
  static constexpr std::uint32_t kMinCellStreamSize = 3 * 8 + 4 * 16;

  LayerPartition() = default;

  // Replaces the grid. Negative counts, or more than kMaxCells cells, leave
  // an empty grid (rows and columns 0).
  void Build(const Math::Vector2D& origin, std::int32_t width, std::int32_t height, std::int32_t rows,
             std::int32_t columns, std::int32_t cellSize);
  // Frees the cells; the counts stay.
  void Free() {
    cells_.clear();
    occupied_.clear();
    occupiedKnown_ = true;
  }

  // The cell under a point, clamped into the grid so that outside points
  // land in the border cells.
  void CellOf(float x, float y, std::int32_t& column, std::int32_t& row) const;

  // Cells outside the grid are ignored (callers pass CellOf results).
  void AddDynamicObject(std::int32_t column, std::int32_t row, std::uint32_t slot);
  void ClearDynamicObjects(std::int32_t column, std::int32_t row);
  // Empties the dynamic list of every cell. A frame touches a few dozen of
  // a stage's ten thousand cells, so only those filled since the last call
  // are visited, unless a load put lists where none were recorded.
  void ClearAllDynamicObjects();
  // The cells that hold dynamic objects, as column-major indices
  // (column * rows + row) in ascending order: the order of a walk over
  // every cell. Exact after ClearAllDynamicObjects and the adds that
  // follow it; a cell may be listed with an empty list.
  const std::vector<std::uint32_t>& OccupiedCells();
  const PartitionCell& CellAt(std::uint32_t index) const { return cells_[index]; }
  // Clamp into the grid; an index already in the cell is kept once.
  void AddStaticCircle(std::int32_t column, std::int32_t row, std::uint32_t index);
  void AddStaticLineSegment(std::int32_t column, std::int32_t row, std::uint32_t index);

  // Null outside the grid.
  PartitionCell* GetCell(std::int32_t column, std::int32_t row);
  const PartitionCell* GetCell(std::int32_t column, std::int32_t row) const;
  bool HasCells() const { return !cells_.empty(); }

  const Math::Vector2D& GetOrigin() const { return origin_; }
  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }
  std::int32_t GetRows() const { return rows_; }
  std::int32_t GetColumns() const { return columns_; }
  float GetCellSize() const { return cellSize_; }

  void Save(Core::File& file) const;
  // Replaces the grid, or leaves it untouched and fails.
  bool Load(Core::File& file);

private:
  void ClampCell(std::int32_t& column, std::int32_t& row) const;
  static void MakeEdges(PartitionCell& cell, std::int32_t column, std::int32_t row, float size);

  Math::Vector2D origin_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t rows_ = 0;
  std::int32_t columns_ = 0;
  float cellSize_ = 0.0f;
  std::vector<PartitionCell> cells_;  // column-major: column * rows + row
  // Cells given a dynamic object since the last ClearAllDynamicObjects;
  // false when some list may hold entries the record misses (after a load).
  std::vector<std::uint32_t> occupied_;
  bool occupiedKnown_ = true;
  bool occupiedSorted_ = true;
};

}  // namespace Collision2D

/*
 * Sorts a layer's objects into the cells of a grid and streams that grid. Build lays out the cells
 * and their edges; CellOf turns a position into a cell, and the add methods list slots or indices
 * there. occupied_ records which cells received a dynamic object, so clearing and walking can skip
 * the rest. That record is not streamed: after a load the first ClearAllDynamicObjects visits
 * every cell and makes it valid again.
 */
#include "collision2d/Collision_LayerPartition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "collision2d/Collision_Common.h"
#include "collision2d/Internal_Numeric.h"
#include "collision2d/Internal_ShapeStream.h"
#include "core/Core_File.h"

namespace Collision2D {

namespace {

// A cell never lists more entries than a layer can hold objects of a kind;
// the capacity may run one growth step past that.
constexpr std::int32_t kMaxCellCapacity = static_cast<std::int32_t>(kMaxDynamicObjects) + CellIndexList::kGrowth;

}  // namespace

// --- CellIndexList -------------------------------------------------------

void CellIndexList::Append(std::uint32_t value) {
  // A list with 10 entries at capacity 10 goes to 20. The vector may allocate by its own rules, so
  // the streamed capacity is counted separately.
  if (Count() >= capacity_) {
    capacity_ += kGrowth;
    entries_.reserve(static_cast<std::size_t>(capacity_));
  }
  entries_.push_back(value);
}

bool CellIndexList::Contains(std::uint32_t value) const {
  for (std::uint32_t entry : entries_) {
    if (entry == value) return true;
  }
  return false;
}

void CellIndexList::Save(Core::File& file) const {
  Core::WriteI32(file, capacity_);
  Core::WriteI32(file, Count());
  for (std::uint32_t entry : entries_) Core::WriteU32(file, entry);
}

bool CellIndexList::Load(Core::File& file) {
  const std::int32_t capacity = Core::ReadI32(file);
  const std::int32_t count = Core::ReadI32(file);
  if (file.Failed()) return false;
  // Checked before the vector is allocated, so a damaged count cannot ask for more memory than the
  // stream could fill: 100 entries need 400 remaining bytes.
  if (capacity < 0 || capacity > kMaxCellCapacity || count < 0 || count > capacity ||
      static_cast<std::uint64_t>(count) * 4 > file.Remaining()) {
    file.SetFailed();
    return false;
  }
  std::vector<std::uint32_t> entries(static_cast<std::size_t>(count));
  for (std::uint32_t& entry : entries) entry = Core::ReadU32(file);
  if (file.Failed()) return false;
  capacity_ = capacity;
  entries_ = std::move(entries);
  return true;
}

// --- LayerPartition ------------------------------------------------------

void LayerPartition::MakeEdges(PartitionCell& cell, std::int32_t column, std::int32_t row, float s) {
  // The origin is left out. Column 2, row 1 at size 32 spans x 64..96 and y 32..64, so its top
  // edge runs from (64,64) to (96,64).
  const float x0 = static_cast<float>(column) * s;
  const float x1 = static_cast<float>(column + 1) * s;
  const float y0 = static_cast<float>(row) * s;
  const float y1 = static_cast<float>(row + 1) * s;
  cell.topEdge = Math::LineSegment2D(Math::Vector2D(x0, y1), Math::Vector2D(x1, y1));
  cell.leftEdge = Math::LineSegment2D(Math::Vector2D(x0, y0), Math::Vector2D(x0, y1));
  cell.rightEdge = Math::LineSegment2D(Math::Vector2D(x1, y1), Math::Vector2D(x1, y0));
  cell.bottomEdge = Math::LineSegment2D(Math::Vector2D(x1, y0), Math::Vector2D(x0, y0));
}

void LayerPartition::Build(const Math::Vector2D& origin, std::int32_t width, std::int32_t height, std::int32_t rows,
                           std::int32_t columns, std::int32_t cellSize) {
  // Dropping the old cells first makes the resize below create each cell afresh, so no list of the
  // former grid survives.
  Free();
  origin_ = origin;
  width_ = width;
  height_ = height;
  cellSize_ = static_cast<float>(cellSize);
  // Multiplied in 64 bits, since 65536 rows by 65536 columns would overflow 32 bits and could slip
  // under the limit.
  if (rows < 0 || columns < 0 || static_cast<std::int64_t>(rows) * columns > kMaxCells) {
    rows = 0;
    columns = 0;
  }
  rows_ = rows;
  columns_ = columns;
  cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  for (std::int32_t c = 0; c < columns_; ++c) {
    for (std::int32_t r = 0; r < rows_; ++r) MakeEdges(cells_[static_cast<std::size_t>(c) * rows_ + r], c, r, cellSize_);
  }
}

void LayerPartition::ClampCell(std::int32_t& column, std::int32_t& row) const {
  // The upper bound is applied last, so in an empty grid every index becomes -1, which GetCell
  // answers with null.
  if (column < 0) column = 0;
  if (column >= columns_) column = columns_ - 1;
  if (row < 0) row = 0;
  if (row >= rows_) row = rows_ - 1;
}

void LayerPartition::CellOf(float x, float y, std::int32_t& column, std::int32_t& row) const {
  // With origin x 0 and cell size 32, x 70 gives 2.19 and so column 2, while x -40 gives -1.25,
  // cut to -1 and clamped to 0.
  column = TruncateToInt((x - origin_.x) / cellSize_);
  row = TruncateToInt((y - origin_.y) / cellSize_);
  ClampCell(column, row);
}

PartitionCell* LayerPartition::GetCell(std::int32_t column, std::int32_t row) {
  // The counts outlive Free, so passing the bounds does not prove that cells_ holds anything.
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_ || cells_.empty()) return nullptr;
  return &cells_[static_cast<std::size_t>(column) * rows_ + row];
}

const PartitionCell* LayerPartition::GetCell(std::int32_t column, std::int32_t row) const {
  return const_cast<LayerPartition*>(this)->GetCell(column, row);
}

void LayerPartition::AddDynamicObject(std::int32_t column, std::int32_t row, std::uint32_t slot) {
  PartitionCell* cell = GetCell(column, row);
  if (!cell) return;
  // A cell is recorded with its first slot only. Filling cells 3, 7 and 5 in turn breaks the
  // ascending order at 5, which makes OccupiedCells sort before it answers.
  if (cell->dynamicObjects.Count() == 0) {
    const auto index = static_cast<std::uint32_t>(cell - cells_.data());
    if (!occupied_.empty() && index < occupied_.back()) occupiedSorted_ = false;
    occupied_.push_back(index);
  }
  cell->dynamicObjects.Append(slot);
}

void LayerPartition::ClearAllDynamicObjects() {
  // Clearing drops the entries but keeps each list's capacity_, so the capacity saved later still
  // reflects the fullest state reached.
  if (occupiedKnown_) {
    for (std::uint32_t index : occupied_) cells_[index].dynamicObjects.ClearEntries();
  } else {
    for (PartitionCell& cell : cells_) cell.dynamicObjects.ClearEntries();
  }
  occupied_.clear();
  occupiedKnown_ = true;
  occupiedSorted_ = true;
}

const std::vector<std::uint32_t>& LayerPartition::OccupiedCells() {
  if (!occupiedSorted_) {
    // A cell emptied on its own and filled again is recorded twice.
    std::sort(occupied_.begin(), occupied_.end());
    occupied_.erase(std::unique(occupied_.begin(), occupied_.end()), occupied_.end());
    occupiedSorted_ = true;
  }
  return occupied_;
}

void LayerPartition::ClearDynamicObjects(std::int32_t column, std::int32_t row) {
  if (PartitionCell* cell = GetCell(column, row)) cell->dynamicObjects.ClearEntries();
  occupiedSorted_ = false;  // a later add records the cell again
}

void LayerPartition::AddStaticCircle(std::int32_t column, std::int32_t row, std::uint32_t index) {
  // Unlike a dynamic object, a static shape outside the grid is moved to the nearest border cell
  // instead of being ignored.
  ClampCell(column, row);
  PartitionCell* cell = GetCell(column, row);
  if (cell && !cell->staticCircles.Contains(index)) cell->staticCircles.Append(index);
}

void LayerPartition::AddStaticLineSegment(std::int32_t column, std::int32_t row, std::uint32_t index) {
  ClampCell(column, row);
  PartitionCell* cell = GetCell(column, row);
  if (cell && !cell->staticLineSegments.Contains(index)) cell->staticLineSegments.Append(index);
}

void LayerPartition::Save(Core::File& file) const {
  Math::WriteVector2D(file, origin_);
  Core::WriteI32(file, width_);
  Core::WriteI32(file, height_);
  Core::WriteI32(file, rows_);
  Core::WriteI32(file, columns_);
  Core::WriteF32(file, cellSize_);
  // No cell position is written, so Load depends on this order and on the row and column counts
  // before it.
  for (const PartitionCell& cell : cells_) {  // column by column, rows within
    cell.dynamicObjects.Save(file);
    cell.staticCircles.Save(file);
    cell.staticLineSegments.Save(file);
    WriteShape(file, cell.topEdge);
    WriteShape(file, cell.leftEdge);
    WriteShape(file, cell.rightEdge);
    WriteShape(file, cell.bottomEdge);
  }
}

bool LayerPartition::Load(Core::File& file) {
  // Everything is read into a separate grid that replaces this one at the very end, so each early
  // return leaves the current cells usable.
  LayerPartition loaded;
  loaded.origin_ = Math::ReadVector2D(file);
  loaded.width_ = Core::ReadI32(file);
  loaded.height_ = Core::ReadI32(file);
  loaded.rows_ = Core::ReadI32(file);
  loaded.columns_ = Core::ReadI32(file);
  loaded.cellSize_ = Core::ReadF32(file);
  if (file.Failed()) return false;
  const std::int64_t cellCount = static_cast<std::int64_t>(loaded.rows_) * loaded.columns_;
  // A grid with no rows but columns (or the reverse) holds no cell yet
  // would have every pass walk its empty dimension.
  const bool halfEmpty = (loaded.rows_ == 0) != (loaded.columns_ == 0);
  // The signs need their own test because two negative counts have a positive product. The size
  // test then bounds the resize below: 100 cells take at least 8800 bytes.
  if (loaded.rows_ < 0 || loaded.columns_ < 0 || halfEmpty || cellCount > kMaxCells ||
      static_cast<std::uint64_t>(cellCount) * kMinCellStreamSize > file.Remaining() ||
      !std::isfinite(loaded.cellSize_) || loaded.cellSize_ < 0.0f) {
    file.SetFailed();
    return false;
  }
  loaded.cells_.resize(static_cast<std::size_t>(cellCount));
  // The loaded lists may hold slots that occupied_ does not name; with this flag left true, the
  // next clear would pass over them.
  loaded.occupiedKnown_ = false;
  for (PartitionCell& cell : loaded.cells_) {
    if (!cell.dynamicObjects.Load(file) || !cell.staticCircles.Load(file) || !cell.staticLineSegments.Load(file)) {
      return false;
    }
    ReadShape(file, cell.topEdge);
    ReadShape(file, cell.leftEdge);
    ReadShape(file, cell.rightEdge);
    ReadShape(file, cell.bottomEdge);
    if (file.Failed()) return false;
  }
  *this = std::move(loaded);
  return true;
}

}  // namespace Collision2D

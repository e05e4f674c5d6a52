/*
 * Runs a tile map's animation, answers which tile ids lie beside a point or along the edges of an
 * object's rectangle, and writes the map to a binary stream and reads it back. Queries subtract
 * the map's position from a world coordinate, truncate the result to a cell index through IndexOf,
 * and read the id through the cell's tile pointer, so an answer follows the frame Update has
 * reached. The cells point into the tiles vector, so both must be replaced together, as Load does.
 * Save and Load have to agree on field order, because the stream carries no field markers.
 */
#include "collision2d/Collision_TileMap.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Internal_Numeric.h"
#include "collision2d/Internal_Stream.h"
#include "core/Core_File.h"

namespace Collision2D {

// --- Tile ----------------------------------------------------------------

void Tile::Set(std::int32_t count, const std::uint32_t* imageValues, const float* delayValues,
               const std::uint8_t* idValues) {
  // Each array must hold at least count values. The three vectors get the same length, which Save
  // relies on when it indexes them all by numberOfFrames.
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  images.assign(imageValues, imageValues + n);
  delays.assign(delayValues, delayValues + n);
  ids.assign(idValues, idValues + n);
  numberOfFrames = static_cast<std::int32_t>(n);
  currentFrame = 0;
  timer = 0.0f;
  isActivated = 1;
}

void Tile::Update(float dt) {
  // A single frame has nothing to switch to. The last test guards the delays lookup below, since
  // currentFrame is a public field.
  if (!isActivated || numberOfFrames < 2 || currentFrame >= delays.size()) return;
  timer += dt;
  if (timer >= delays[currentFrame]) {
    // Starting again from zero means a long step doesn't catch up: with delays of 0.1 and dt 0.35,
    // frame 0 moves to frame 1, not 3.
    timer = 0.0f;
    currentFrame = (currentFrame + 1) % static_cast<std::uint32_t>(numberOfFrames);
  }
}

std::int8_t Tile::CurrentId() const {
  if (currentFrame >= ids.size()) return -1;
  // Id bytes above 127 come out negative, so 200 becomes -56 and callers cast back to a byte to
  // recover it. Byte 255 can't be told apart from the -1 for no frame.
  return static_cast<std::int8_t>(ids[currentFrame]);
}

std::uint32_t Tile::CurrentImage() const { return currentFrame < images.size() ? images[currentFrame] : 0; }

void Tile::Save(Core::File& file) const {
  // A record takes 13 bytes plus 9 per frame, so three frames make 40. The values are interleaved
  // frame by frame, not array by array.
  Core::WriteI32(file, numberOfFrames);
  for (std::int32_t i = 0; i < numberOfFrames; ++i) {
    Core::WriteU32(file, images[static_cast<std::size_t>(i)]);
    Core::WriteF32(file, delays[static_cast<std::size_t>(i)]);
    Core::WriteU8(file, ids[static_cast<std::size_t>(i)]);
  }
  Core::WriteU32(file, currentFrame);
  Core::WriteF32(file, timer);
  Core::WriteU8(file, isActivated);
}

bool Tile::Load(Core::File& file, std::uint32_t maxFrames) {
  const std::int32_t count = Core::ReadI32(file);
  if (file.Failed()) return false;
  // The count is checked before the vectors are resized, so a short stream can't request a large
  // allocation. The sign test must precede the unsigned cast.
  if (count < 0 || static_cast<std::uint32_t>(count) > maxFrames ||
      static_cast<std::uint64_t>(count) * kFrameStreamSize > file.Remaining()) {
    file.SetFailed();
    return false;
  }
  Tile loaded;
  loaded.numberOfFrames = count;
  loaded.images.resize(static_cast<std::size_t>(count));
  loaded.delays.resize(static_cast<std::size_t>(count));
  loaded.ids.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    loaded.images[i] = Core::ReadU32(file);
    loaded.delays[i] = Core::ReadF32(file);
    loaded.ids[i] = Core::ReadU8(file);
  }
  loaded.currentFrame = Core::ReadU32(file);
  loaded.timer = Core::ReadF32(file);
  loaded.isActivated = Core::ReadU8(file);
  if (file.Failed()) return false;
  // The current frame indexes the frame arrays.
  if (count > 0 ? loaded.currentFrame >= static_cast<std::uint32_t>(count) : loaded.currentFrame != 0) {
    // With 3 frames the stream may hold 0 to 2; a tile without frames must hold 0.
    file.SetFailed();
    return false;
  }
  *this = std::move(loaded);
  return true;
}

// --- TileMap -------------------------------------------------------------

TileMap::TileMap() : MainCollisionObject(kKindTileMap), id(idCounter++) {}

// The cells aren't copied because their pointers would lead into the source's tiles. Until the
// copy's cells are filled they are unused and lookups answer -1. The slot isn't taken over either
// and starts at 0.
TileMap::TileMap(const TileMap& source)
    : ScriptSlots(),
      MainCollisionObject(source),
      Core::Base(),
      tiles(source.tiles.size()),
      currentBoundingRectangle(source.currentBoundingRectangle),
      id(idCounter++),
      boundingRectangle(source.boundingRectangle),
      position(source.position),
      centre(source.centre),
      zCollision(source.zCollision),
      Dimension(source.Dimension),
      Width(source.Width),
      Height(source.Height),
      NumberOfRows(source.NumberOfRows),
      NumberOfColumns(source.NumberOfColumns),
      numberOfTiles(source.numberOfTiles),
      cells(source.cells.size()) {}

void TileMap::Update(float dt) {
  for (Tile& tile : tiles) tile.Update(dt);
  // The world rectangle is stored, not computed on request: after SetPosition,
  // SetBoundingRectangle or Load it keeps its former value until the next Update.
  currentBoundingRectangle.top = boundingRectangle.top + position.y;
  currentBoundingRectangle.bottom = boundingRectangle.bottom + position.y;
  currentBoundingRectangle.left = boundingRectangle.left + position.x;
  currentBoundingRectangle.right = boundingRectangle.right + position.x;
}

std::int32_t TileMap::IndexOf(float mapCoordinate) const {
  // Without a positive cell size no cell is valid; the minimum index keeps
  // every caller's range empty.
  if (Dimension <= 0) return std::numeric_limits<std::int32_t>::min();
  // With a Dimension of 32, coordinate 70 gives 2, -10 gives 0 and -40 gives -1, so a point less
  // than one cell left of the map still counts as column 0.
  return TruncateToInt(mapCoordinate / static_cast<float>(Dimension));
}

void TileMap::CellOfPoint(const Math::Vector2D& world, std::int32_t& column, std::int32_t& row) const {
  // The pair may lie outside the grid, so callers must check or clamp it before using it as an
  // index.
  column = IndexOf(world.x - position.x);
  row = IndexOf(world.y - position.y);
}

std::int8_t TileMap::GetCollidedCellId(const Math::Vector2D& point, std::int32_t direction) const {
  // Indexed by direction code, with entry 0 unused. From cell (2, 1), direction 7 steps by (-1,
  // +1) to cell (1, 2), the one above left.
  static constexpr std::int32_t kColumnStep[9] = {0, 0, 0, -1, 1, 1, 1, -1, -1};
  static constexpr std::int32_t kRowStep[9] = {0, 1, -1, 0, 0, 1, -1, 1, -1};
  if (direction < 1 || direction > 8) return -1;
  std::int32_t column = 0, row = 0;
  CellOfPoint(point, column, row);
  // Indices far outside the grid stay invalid after the step.
  const std::int64_t c = static_cast<std::int64_t>(column) + kColumnStep[direction];
  // The sum is 64 bits wide because IndexOf can return the smallest 32-bit value, and stepping
  // down from that would overflow.
  const std::int64_t r = static_cast<std::int64_t>(row) + kRowStep[direction];
  if (c < 0 || r < 0 || c >= NumberOfColumns || r >= NumberOfRows) return -1;
  if (!GetCellUsed(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r))) return -1;
  return CellAt(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)).GetTileId();
}

void TileMap::AppendIfUsed(std::int32_t column, std::int32_t row, std::vector<std::uint8_t>& out) const {
  // CellAt does no bounds check, so GetCellUsed has to come first. A used cell without a tile adds
  // 255 here, while the hot-spot query leaves it out.
  if (GetCellUsed(column, row)) out.push_back(static_cast<std::uint8_t>(CellAt(column, row).GetTileId()));
}

void TileMap::GetCollidedCellsIDWithBoundingRectangle(const DynamicObject* object, std::int32_t direction,
                                                      std::vector<std::uint8_t>& out) const {
  out.clear();
  if (!object || direction < 1 || direction > 8) return;
  HvxRect r;
  object->GetCurrentBoundingRectangle(r);
  const std::int32_t leftColumn = IndexOf(r.left - position.x);
  const std::int32_t rightColumn = IndexOf(r.right - position.x);
  const std::int32_t topRow = IndexOf(r.top - position.y);
  const std::int32_t bottomRow = IndexOf(r.bottom - position.y);

  // Ranges are clamped to the grid first: the cells outside are skipped
  // anyway, and a far-away rectangle must not cost billions of steps.
  auto alongRow = [&](std::int32_t row) {
    // Columns -3 to 12 on a grid 10 wide become 0 to 9. The row isn't clamped; AppendIfUsed
    // rejects one outside the grid.
    const std::int32_t first = std::max(leftColumn, 0);
    const std::int32_t last = std::min(rightColumn, NumberOfColumns - 1);
    for (std::int32_t c = first; c <= last; ++c) AppendIfUsed(c, row, out);
  };
  auto alongColumn = [&](std::int32_t column) {
    // Rows count upwards, so the bottom edge has the lower index and starts the loop.
    const std::int32_t first = std::max(bottomRow, 0);
    const std::int32_t last = std::min(topRow, NumberOfRows - 1);
    for (std::int32_t row = first; row <= last; ++row) AppendIfUsed(column, row, out);
  };
  switch (direction) {
    case 1: alongRow(topRow); break;
    case 2: alongRow(bottomRow); break;
    case 3: alongColumn(leftColumn); break;
    case 4: alongColumn(rightColumn); break;
    // Both edges already contain the corner, so its id can appear three times. For columns 2 to 3
    // and rows 1 to 2, all used, the order is (2, 2), (3, 2), (3, 1), (3, 2), (3, 2).
    case 5: alongRow(topRow); alongColumn(rightColumn); AppendIfUsed(rightColumn, topRow, out); break;
    case 6: alongRow(bottomRow); alongColumn(rightColumn); AppendIfUsed(rightColumn, bottomRow, out); break;
    case 7: alongRow(topRow); alongColumn(leftColumn); AppendIfUsed(leftColumn, topRow, out); break;
    case 8: alongRow(bottomRow); alongColumn(leftColumn); AppendIfUsed(leftColumn, bottomRow, out); break;
    default: break;
  }
}

void TileMap::GetCollidedCellsIDWithHotSpots(const DynamicObject* object, std::int32_t direction,
                                             std::vector<std::uint8_t>& out) const {
  out.clear();
  if (!object) return;
  const CollisionFrame* frame = object->GetCurrentCollisionFrame();
  if (!frame) return;
  // The smaller size keeps the index within the world list and leaves out entries beyond the
  // current frame's hot spots.
  const std::size_t count = std::min(frame->hotSpots.size(), object->currentHotSpots.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::int8_t cellId = GetCollidedCellId(object->currentHotSpots[i], direction);
    // Skipped answers leave no gap, so a position in out doesn't identify a hot spot. Two hot
    // spots with the same neighbour add its id twice.
    if (cellId != -1) out.push_back(static_cast<std::uint8_t>(cellId));
  }
}

// --- Stream --------------------------------------------------------------

void TileMap::Save(Core::File& file) const {
  MainCollisionObject::Save(file);
  // The class-wide counter travels with each map, so loading any map also sets the id the next new
  // map receives.
  Core::WriteU32(file, idCounter);
  Core::WriteU32(file, id);
  boundingRectangle.Save(file);
  Math::WriteVector2D(file, position);
  Core::WriteU8(file, zCollision);
  Core::WriteI32(file, Dimension);
  Core::WriteI32(file, Width);
  Core::WriteI32(file, Height);
  Core::WriteI32(file, NumberOfRows);
  Core::WriteI32(file, NumberOfColumns);
  // Load reads this many tile records, so it must equal the size of tiles or everything after them
  // is misread.
  Core::WriteI32(file, numberOfTiles);
  for (const Tile& tile : tiles) tile.Save(file);
  for (const Cell& cell : cells) {  // column by column, rows within
    // Only the index is stored; Load rebuilds the tile pointer from it.
    Core::WriteI32(file, cell.myTileIndex);
    Core::WriteU8(file, cell.isUsed);
  }
}

bool TileMap::Load(Core::File& file) {
  auto fail = [&file]() {
    file.SetFailed();
    return false;
  };
  const std::int32_t loadedKind = Core::ReadI32(file);
  const std::uint32_t counter = Core::ReadU32(file);
  const std::uint32_t loadedId = Core::ReadU32(file);
  HvxRect rectangle;
  if (!rectangle.Load(file)) return false;
  const Math::Vector2D loadedPosition = Math::ReadVector2D(file);
  const std::uint8_t z = Core::ReadU8(file);
  const std::int32_t dimension = Core::ReadI32(file);
  const std::int32_t width = Core::ReadI32(file);
  const std::int32_t height = Core::ReadI32(file);
  const std::int32_t rows = Core::ReadI32(file);
  const std::int32_t columns = Core::ReadI32(file);
  const std::int32_t tileCount = Core::ReadI32(file);
  if (file.Failed()) return false;

  // The product needs 64 bits: 65536 rows by 65536 columns would overflow 32 bits and could slip
  // under the limit.
  const std::int64_t cellCount = static_cast<std::int64_t>(rows) * columns;
  // The size test is a lower bound, as frames add more: 2 tiles and 100 cells need at least 2 * 13
  // + 100 * 5 = 526 bytes. It runs before either vector is allocated.
  if (loadedKind != kKindTileMap || rows < 0 || columns < 0 || cellCount > kMaxCells || tileCount < 0 ||
      tileCount > kMaxTiles ||
      static_cast<std::uint64_t>(tileCount) * Tile::kMinStreamSize +
              static_cast<std::uint64_t>(cellCount) * kCellStreamSize >
          file.Remaining()) {
    return fail();
  }
  // A grid needs a cell size, and the sizes are what the reader derives
  // from it; anything else would turn lookups into divisions by zero.
  if ((cellCount > 0 && dimension <= 0) || dimension < 0 ||
      static_cast<std::int64_t>(dimension) * columns != width ||
      static_cast<std::int64_t>(dimension) * rows != height) {
    // With a dimension of 32, 10 columns and 5 rows, only width 320 and height 160 pass.
    return fail();
  }

  // Sized once and never grown afterwards, because the cells below take the addresses of its
  // elements.
  std::vector<Tile> loadedTiles(static_cast<std::size_t>(tileCount));
  for (Tile& tile : loadedTiles) {
    if (!tile.Load(file, kMaxFramesPerTile)) return false;
  }
  std::vector<Cell> loadedCells(static_cast<std::size_t>(cellCount));
  for (Cell& cell : loadedCells) {
    cell.myTileIndex = Core::ReadI32(file);
    cell.isUsed = Core::ReadU8(file);
    if (file.Failed()) return false;
    // -1 means no tile. The used flag is independent of it, so a used cell may load without a
    // tile.
    if (cell.myTileIndex < -1 || cell.myTileIndex >= tileCount) return fail();
    cell.MyTile = cell.myTileIndex >= 0 ? &loadedTiles[static_cast<std::size_t>(cell.myTileIndex)] : nullptr;
  }

  // The vectors' storage moves with them, so the cells' tile pointers stay.
  kind = loadedKind;
  // Every check lies above this point, so an early return leaves both the map and idCounter as
  // they were.
  owner = 0;
  tiles = std::move(loadedTiles);
  id = loadedId;
  boundingRectangle = rectangle;
  position = loadedPosition;
  // The stored position is already the lower-left corner, with the centre subtracted. A caller
  // that places the map by its centre must call SetCenter again.
  centre = Math::Vector2D();
  zCollision = z;
  Dimension = dimension;
  Width = width;
  Height = height;
  NumberOfRows = rows;
  NumberOfColumns = columns;
  numberOfTiles = tileCount;
  cells = std::move(loadedCells);
  idCounter = counter;
  return true;
}

}  // namespace Collision2D

#pragma once
// A tile map: a grid of square cells laid over part of a collision layer.
// A used cell points at one of the map's tiles; a tile is a small animation
// whose frames each carry an image number and a collision id byte, so game
// rules can tell kinds of ground apart by the id a hit reports.
//
// Map coordinates are world coordinates minus the map's position (the
// lower-left corner of cell (0, 0)); y grows upwards. Cell indices are map
// coordinates divided by the cell size and truncated toward zero, so the
// band from -Dimension to +Dimension maps to index 0.

#include <cstdint>
#include <string_view>
#include <vector>

#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class DynamicObject;
class TMAP_C;

class Tile : public ScriptSlots, public Core::Base {
public:
  // Smallest tile record: frame count, current frame, timer, flag.
  static constexpr std::uint32_t kMinStreamSize = 4 + 4 + 4 + 1;
  static constexpr std::uint32_t kFrameStreamSize = 4 + 4 + 1;

  Tile() = default;
  Tile(const Tile&) = default;
  Tile& operator=(const Tile&) = default;
  Tile(Tile&&) = default;
  Tile& operator=(Tile&&) = default;
  virtual ~Tile() = default;

  // Replaces the frames (a negative count gives none) and starts the
  // animation at frame 0.
  void Set(std::int32_t count, const std::uint32_t* imageValues, const float* delayValues,
           const std::uint8_t* idValues);
  // At most one frame step per call; the time past the delay is dropped.
  void Update(float dt);
  // -1 (255 as a byte) for a tile without frames.
  std::int8_t CurrentId() const;
  std::uint32_t CurrentImage() const;

  void Save(Core::File& file) const;
  // On failure the tile is unchanged.
  bool Load(Core::File& file, std::uint32_t maxFrames);

  std::vector<std::uint32_t> images;
  std::vector<float> delays;
  std::vector<std::uint8_t> ids;
  std::int32_t numberOfFrames = 0;
  std::uint32_t currentFrame = 0;  // always below numberOfFrames when there are frames
  float timer = 0.0f;
  std::uint8_t isActivated = 0;
};

class Cell : public ScriptSlots, public Core::Base {
public:
  Cell() = default;
  Cell(const Cell&) = default;
  Cell& operator=(const Cell&) = default;
  virtual ~Cell() = default;

  // The current collision id of the cell's tile, -1 without one.
  std::int8_t GetTileId() const { return MyTile ? MyTile->CurrentId() : static_cast<std::int8_t>(-1); }

  Tile* MyTile = nullptr;  // one of the owning map's tiles
  std::uint8_t isUsed = 0;
  std::int32_t myTileIndex = -1;
};

class TileMap : public ScriptSlots, public MainCollisionObject, public Core::Base {
public:
  // Bounds on what a file or a stream may ask for. No real map comes near
  // them; they keep a hostile input from turning into gigabytes.
  static constexpr std::int64_t kMaxCells = 1 << 20;
  static constexpr std::int32_t kMaxTiles = 1 << 16;
  static constexpr std::int32_t kMaxFramesPerTile = 1 << 16;
  static constexpr std::uint64_t kMaxFileBytes = 16u << 20;
  // kind, counters, rectangle, position, Z and the six sizes.
  static constexpr std::uint32_t kMinStreamSize = 4 + 4 + 4 + 16 + 8 + 1 + 6 * 4;
  static constexpr std::uint32_t kCellStreamSize = 4 + 1;

  TileMap();
  // Copies the settings and sizes; tiles and cells come out in their
  // default state. Takes a new serial id.
  TileMap(const TileMap& source);
  TileMap& operator=(const TileMap&) = delete;
  virtual ~TileMap() = default;

  TileMap* Clone() const { return new TileMap(*this); }

  static std::uint32_t GetIdCounter() { return idCounter; }
  static void SetIdCounter(std::uint32_t value) { idCounter = value; }
  static void ResetIdCounter() { idCounter = 1; }

  // Reads the map's grid and tiles from a tile-map text file (path in the
  // engine's form, resolved by the platform layer). A file that cannot be
  // opened or does not follow the format leaves the map unchanged and
  // answers false.
  bool ReadInformation(const Core::String& path);
  // The same from the file's text.
  bool ReadInformationText(std::string_view text);

  // Placement: the owner places the point `centre` away from the origin.
  void SetPosition(const Math::Vector2D& p) { position = p - centre; }
  void SetCenter(const Math::Vector2D& c) {
    position = position + centre - c;
    centre = c;
  }
  void SetBoundingRectangle(const HvxRect& r) { boundingRectangle = r; }
  void GetBoundingRectangle(HvxRect& out) const { out = boundingRectangle; }
  void GetCurrentBoundingRectangle(HvxRect& out) const { out = currentBoundingRectangle; }
  void SetZCollision(std::uint8_t z) { zCollision = z; }
  std::uint8_t GetZCollision() const { return zCollision; }

  // Animates the tiles and places the bounding rectangle at the position.
  void Update(float dt);

  bool IsValidCell(std::int32_t column, std::int32_t row) const {
    return column >= 0 && row >= 0 && column < NumberOfColumns && row < NumberOfRows &&
           static_cast<std::size_t>(column) * static_cast<std::size_t>(NumberOfRows) + row < cells.size();
  }
  bool GetCellUsed(std::int32_t column, std::int32_t row) const {
    return IsValidCell(column, row) && CellAt(column, row).isUsed != 0;
  }
  // Null for an invalid pair.
  Cell* GetCell(std::int32_t column, std::int32_t row) {
    return IsValidCell(column, row) ? &cells[static_cast<std::size_t>(column) * NumberOfRows + row] : nullptr;
  }
  // The truncated cell indices of a world point.
  void CellOfPoint(const Math::Vector2D& world, std::int32_t& column, std::int32_t& row) const;

  // Direction codes: 1 above, 2 below, 3 left, 4 right, 5 above right,
  // 6 below right, 7 above left, 8 below left. The id of the neighbour of
  // the point's cell in that direction, or -1.
  std::int8_t GetCollidedCellId(const Math::Vector2D& point, std::int32_t direction) const;
  // Ids of the used cells along edges of the object's current bounding
  // rectangle (1 top, 2 bottom, 3 left, 4 right, 5..8 two edges and their
  // corner cell once more).
  void GetCollidedCellsIDWithBoundingRectangle(const DynamicObject* object, std::int32_t direction,
                                               std::vector<std::uint8_t>& out) const;
  // GetCollidedCellId for every hot spot of the object's frame at the new
  // pose, skipping the -1 answers.
  void GetCollidedCellsIDWithHotSpots(const DynamicObject* object, std::int32_t direction,
                                      std::vector<std::uint8_t>& out) const;

  // Writes the cells the object entered or touches this frame into its
  // current tile-map hit record; a record with entries is committed so each
  // map met in a frame gets a record of its own.
  void Collide(DynamicObject* object, std::uint8_t layerIndex);
  bool CollideByBoundingRectangle(DynamicObject* object);
  bool CollideByHotSpots(DynamicObject* object);
  // Static entries along one edge (side 1 right, 2 left, 3 top, 6 bottom)
  // of the object's new rectangle.
  void CollideEdge(DynamicObject* object, std::int32_t side, bool& hit);
  // The static entry of the cell under one hot spot at the new pose.
  void CollideHotSpot(DynamicObject* object, std::int32_t hotSpotIndex, bool& hit);

  void Save(Core::File& file) const;
  // Replaces the map's contents (owner 0, centre (0, 0)) and the class-wide
  // id counter, or leaves both untouched and fails.
  bool Load(Core::File& file);

  // Fields.
  std::vector<Tile> tiles;
  HvxRect currentBoundingRectangle;
  std::uint32_t id;
  HvxRect boundingRectangle;
  Math::Vector2D position;
  Math::Vector2D centre;
  std::uint8_t zCollision = 0;
  std::int32_t Dimension = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t NumberOfRows = 0;
  std::int32_t NumberOfColumns = 0;
  std::int32_t numberOfTiles = 0;
  std::vector<Cell> cells;  // column-major: column * NumberOfRows + row
  // The layer slot the map is stored in (0 outside a layer). Hit records
  // name the map by it, because readers resolve the id against the layer.
  std::uint32_t slot = 0;

private:
  const Cell& CellAt(std::int32_t column, std::int32_t row) const {
    return cells[static_cast<std::size_t>(column) * NumberOfRows + row];
  }
  // Truncated index of a map coordinate.
  std::int32_t IndexOf(float mapCoordinate) const;
  void AppendIfUsed(std::int32_t column, std::int32_t row, std::vector<std::uint8_t>& out) const;
  // Rectangle test helpers.
  void SweepColumn(TMAP_C& record, std::int32_t column, std::int32_t firstRow, std::int32_t lastRow,
                   std::int32_t side, const Math::Vector2D& normal, const Math::Vector2D& entryPosition,
                   bool& hit) const;
  void SweepRow(TMAP_C& record, std::int32_t row, std::int32_t firstColumn, std::int32_t lastColumn,
                std::int32_t side, const Math::Vector2D& normal, const Math::Vector2D& entryPosition,
                bool& hit) const;
  // An entry for a used cell (nothing for an unused one).
  void AddCellEntry(TMAP_C& record, std::int32_t column, std::int32_t row, std::int32_t side,
                    std::int32_t hotSpotIndex, const Math::Vector2D& entryPosition, const Math::Vector2D& normal,
                    float zAngle, bool& hit) const;
  // A hot-spot entry for a used cell.
  void AddHotSpotEntry(TMAP_C& record, std::int32_t column, std::int32_t row, std::int32_t side,
                       std::int32_t hotSpotIndex, const Math::Vector2D& entryPosition, float zAngle,
                       bool& hit) const;

  static inline std::uint32_t idCounter = 1;
};

}  // namespace Collision2D

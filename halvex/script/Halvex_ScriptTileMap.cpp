// The script tables of tile maps ("CollisionTileMap"), their tiles ("Tile")
// and their cells ("Cell"). All three are handles that die with their
// object: a map's tiles and cells go when the map reads a new grid or is
// removed from its layer, and a script still holding one then gets a
// script error, not a stale cell.
//
// Cell and column indices arrive as script numbers. One that is not a
// whole number inside the i32 range (NaN, infinity, 1e20) names no cell:
// truncating or wrapping it would name a real one (4294967296 wraps to 0).

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"

namespace Halvex::ScriptTables {

using C2::Cell;
using C2::Tile;
using C2::TileMap;

namespace {
namespace tile_map_local {

constexpr std::int32_t kNoIndex = -1;

// An index argument: a number (else an argument error); kNoIndex for one
// that names no cell.
bool IndexAt(lua_State* state, int i, std::int32_t& out) {
  double value = 0;
  if (!NumberAt(state, i, value)) return false;
  const double whole = std::trunc(value);
  out = std::isfinite(whole) && whole >= -2147483648.0 && whole <= 2147483647.0 ? static_cast<std::int32_t>(whole)
                                                                                 : kNoIndex;
  return true;
}

int PushId(lua_State* state, std::int8_t id) { return PushNumber(state, static_cast<std::uint8_t>(id)); }

// The map each cell handed to a script belongs to: a cell does not know
// its map, and a tile may be set on a cell only from the cell's own map
// (a tile of another map would dangle once that map is gone). The map is
// kept with the serial of its handles, so a map gone since (even one
// replaced by another at its address) is never reached through the entry.
struct CellMap {
  TileMap* map;
  std::uint64_t serial;
};
std::unordered_map<const Cell*, CellMap>& CellMaps() {
  static std::unordered_map<const Cell*, CellMap> maps;
  return maps;
}

int PushCell(lua_State* state, TileMap& map, Cell* cell) {
  CellMaps()[cell] = CellMap{&map, Lua::LiveSlotsSerial(&map)};
  return Lua::PushSlots(state, cell, "Cell");
}

TileMap* MapOf(const Cell& cell) {
  auto it = CellMaps().find(&cell);
  if (it == CellMaps().end()) return nullptr;
  const CellMap entry = it->second;
  if (entry.serial == 0 || Lua::LiveSlotsSerial(entry.map) != entry.serial) {
    CellMaps().erase(it);
    return nullptr;
  }
  TileMap* map = entry.map;
  const bool inside = !map->cells.empty() && &cell >= map->cells.data() && &cell < map->cells.data() + map->cells.size();
  return inside ? map : nullptr;
}

// ---- CollisionTileMap ----

int ReadInformation(lua_State* state, TileMap& m) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  const Core::String path = Lua::ToCoreString(state, 1);
  // Only plain files of the game's own folder; the map's reader then opens
  // it as every outside file is opened (bounded, regular files only).
  if (!IsGameFile(path)) return 0;
  m.ReadInformation(path);
  return 0;
}

int SetPosition(lua_State* state, TileMap& m) {
  if (Top(state) < 1) return 0;
  Math::Vector2D p;
  if (!Lua::Arg<Math::Vector2D>::Read(state, 1, p)) return Lua::TakeNoEffect() ? 0 : Lua::kArgumentError;
  if (std::isfinite(p.x) && std::isfinite(p.y)) m.SetPosition(p);
  return 0;
}

int SetZCollision(lua_State* state, TileMap& m) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  if (!std::isnan(z)) m.SetZCollision(static_cast<std::uint8_t>(Lua::TruncateNumber(z)));
  return 0;
}

template <std::int32_t TileMap::*Field>
int GetSize(lua_State* state, TileMap& m) {
  return PushNumber(state, m.*Field);
}

int SetBoundingRectangle(lua_State* state, TileMap& m) {
  if (Top(state) < 4) return 0;
  double v[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!NumberAt(state, i + 1, v[i])) return Lua::kArgumentError;
  }
  for (double value : v) {
    if (!std::isfinite(Lua::ToF32(value))) return 0;
  }
  C2::HvxRect r;
  r.top = Lua::ToF32(v[0]);
  r.left = Lua::ToF32(v[1]);
  r.right = Lua::ToF32(v[2]);
  r.bottom = Lua::ToF32(v[3]);
  m.SetBoundingRectangle(r);
  return 0;
}

int GetBoundingRectangle(lua_State* state, TileMap& m) {
  C2::HvxRect r;
  m.GetBoundingRectangle(r);
  return PushRect(state, r);
}

int GetCurrentBoundingRectangle(lua_State* state, TileMap& m) {
  C2::HvxRect r;
  m.GetCurrentBoundingRectangle(r);
  return PushRect(state, r);
}

int GetCell(lua_State* state, TileMap& m) {
  if (Top(state) < 2) return 0;
  std::int32_t column = 0, row = 0;
  if (!IndexAt(state, 1, column) || !IndexAt(state, 2, row)) return Lua::kArgumentError;
  Cell* cell = column == kNoIndex || row == kNoIndex ? nullptr : m.GetCell(column, row);
  if (!cell) {
    lua_pushnil(state);
    return 1;
  }
  return PushCell(state, m, cell);
}

int GetCellUsed(lua_State* state, TileMap& m) {
  if (Top(state) < 2) return 0;
  std::int32_t column = 0, row = 0;
  if (!IndexAt(state, 1, column) || !IndexAt(state, 2, row)) return Lua::kArgumentError;
  return PushBool(state, column != kNoIndex && row != kNoIndex && m.GetCellUsed(column, row));
}

// Directions are 1 to 8; anything else answers as an unknown direction.
bool DirectionAt(lua_State* state, int i, std::int32_t& out) {
  if (!IndexAt(state, i, out)) return false;
  if (out < 1 || out > 8) out = 0;
  return true;
}

int GetCollidedCellId(lua_State* state, TileMap& m) {
  if (Top(state) < 2) return 0;
  Math::Vector2D p;
  if (!Lua::Arg<Math::Vector2D>::Read(state, 1, p)) return Lua::TakeNoEffect() ? 0 : Lua::kArgumentError;
  std::int32_t direction = 0;
  if (!DirectionAt(state, 2, direction)) return Lua::kArgumentError;
  return PushId(state, m.GetCollidedCellId(p, direction));
}

template <void (TileMap::*Collect)(const C2::DynamicObject*, std::int32_t, std::vector<std::uint8_t>&) const>
int CollidedCells(lua_State* state, TileMap& m) {
  if (Top(state) < 2) return 0;
  const C2::DynamicObject* object = Lua::ToSlotsAs<C2::DynamicObject>(state, 1);
  if (!object) return 0;
  std::int32_t direction = 0;
  if (!DirectionAt(state, 2, direction)) return Lua::kArgumentError;
  std::vector<std::uint8_t> ids;
  (m.*Collect)(object, direction, ids);
  return PushList(state, ids, [](lua_State* s, std::uint8_t id) { return PushNumber(s, id); });
}

// ---- Tile ----

int TileCurrentId(lua_State* state, Tile& t) { return PushId(state, t.CurrentId()); }
int TileCurrentImage(lua_State* state, Tile& t) { return PushNumber(state, t.CurrentImage()); }

Tile* TileOf(void* self) { return dynamic_cast<Tile*>(static_cast<C2::ScriptSlots*>(self)); }
Cell* CellOf(void* self) { return dynamic_cast<Cell*>(static_cast<C2::ScriptSlots*>(self)); }

int TileGetActivated(lua_State* state, void* self) {
  Tile* tile = TileOf(self);
  return tile ? PushBool(state, tile->isActivated != 0) : 0;
}
int TileSetActivated(lua_State* state, void* self) {
  if (Tile* tile = TileOf(self)) tile->isActivated = FlagAt(state, 3) ? 1 : 0;
  return 0;
}

// ---- Cell ----

int CellId(lua_State* state, Cell& c) { return PushId(state, c.GetTileId()); }
int CellMyImage(lua_State* state, Cell& c) { return PushNumber(state, c.MyTile ? c.MyTile->CurrentImage() : 0); }

int CellGetTile(lua_State* state, void* self) {
  Cell* cell = CellOf(self);
  if (!cell) return 0;
  if (!cell->MyTile) {
    lua_pushnil(state);
    return 1;
  }
  return Lua::PushSlots(state, cell->MyTile, "Tile");
}

// The cell's tile and its index change together, so that what the map
// saves names the tile the cell shows. nil takes the tile away; a tile of
// another map, or one that is gone, changes nothing.
void SetTileIndex(Cell& cell, TileMap& map, std::int32_t index) {
  if (index == -1) {
    cell.MyTile = nullptr;
    cell.myTileIndex = -1;
  } else if (index >= 0 && static_cast<std::size_t>(index) < map.tiles.size()) {
    cell.MyTile = &map.tiles[static_cast<std::size_t>(index)];
    cell.myTileIndex = index;
  }
}

int CellSetTile(lua_State* state, void* self) {
  Cell* cell = CellOf(self);
  TileMap* map = cell ? MapOf(*cell) : nullptr;
  if (!map) return 0;
  if (lua_isnil(state, 3)) {
    SetTileIndex(*cell, *map, -1);
    return 0;
  }
  const Tile* tile = Lua::ToSlotsAs<Tile>(state, 3);
  if (!tile || map->tiles.empty() || tile < map->tiles.data() || tile >= map->tiles.data() + map->tiles.size()) return 0;
  SetTileIndex(*cell, *map, static_cast<std::int32_t>(tile - map->tiles.data()));
  return 0;
}

int CellGetUsed(lua_State* state, void* self) {
  Cell* cell = CellOf(self);
  return cell ? PushBool(state, cell->isUsed != 0) : 0;
}
int CellSetUsed(lua_State* state, void* self) {
  if (Cell* cell = CellOf(self)) cell->isUsed = FlagAt(state, 3) ? 1 : 0;
  return 0;
}

int CellGetIndex(lua_State* state, void* self) {
  Cell* cell = CellOf(self);
  return cell ? PushNumber(state, cell->myTileIndex) : 0;
}
int CellSetIndex(lua_State* state, void* self) {
  Cell* cell = CellOf(self);
  TileMap* map = cell ? MapOf(*cell) : nullptr;
  std::int32_t index = kNoIndex;
  if (!map) return 0;
  if (!IndexAt(state, 3, index)) return Lua::kArgumentError;
  const double value = lua_tonumber(state, 3);
  if (std::trunc(value) != value) return 0;  // a fraction names no tile
  SetTileIndex(*cell, *map, index);
  return 0;
}

#define TM(f) &TypedSlots<TileMap, &f>

}  // namespace tile_map_local
}  // namespace

const Lua::ScriptClass& CollisionTileMapClass() {
  using namespace tile_map_local;
  static const Lua::ScriptClass scriptClass{
      "CollisionTileMap",
      {
          {"ReadInformation", nullptr, TM(ReadInformation)},
          {"SetPosition", nullptr, TM(SetPosition)},
          {"SetZCollision", nullptr, TM(SetZCollision)},
          {"Dimension", nullptr, TM(GetSize<&TileMap::Dimension>)},
          {"Width", nullptr, TM(GetSize<&TileMap::Width>)},
          {"Height", nullptr, TM(GetSize<&TileMap::Height>)},
          {"NumberOfRows", nullptr, TM(GetSize<&TileMap::NumberOfRows>)},
          {"NumberOfColumns", nullptr, TM(GetSize<&TileMap::NumberOfColumns>)},
          {"SetBoundingRectangle", nullptr, TM(SetBoundingRectangle)},
          {"GetBoundingRectangle", nullptr, TM(GetBoundingRectangle)},
          {"GetCurrentBoundingRectangle", nullptr, TM(GetCurrentBoundingRectangle)},
          {"GetCell", nullptr, TM(GetCell)},
          {"GetCellUsed", nullptr, TM(GetCellUsed)},
          {"GetCollidedCellId", nullptr, TM(GetCollidedCellId)},
          {"GetCollidedCellsIDWithBoundingRectangle", nullptr,
           TM(CollidedCells<&TileMap::GetCollidedCellsIDWithBoundingRectangle>)},
          {"GetCollidedCellsIDWithHotSpots", nullptr, TM(CollidedCells<&TileMap::GetCollidedCellsIDWithHotSpots>)},
      },
      false,
      true};
  return scriptClass;
}

const Lua::ScriptClass& TileClass() {
  using namespace tile_map_local;
  static const Lua::ScriptClass scriptClass{"Tile",
                                            {
                                                {"CurrentId", nullptr, &TypedSlots<Tile, &TileCurrentId>},
                                                {"CurrentImage", nullptr, &TypedSlots<Tile, &TileCurrentImage>},
                                            },
                                            false,
                                            true,
                                            {{"isActivated", &TileGetActivated, &TileSetActivated}}};
  return scriptClass;
}

const Lua::ScriptClass& CellClass() {
  using namespace tile_map_local;
  static const Lua::ScriptClass scriptClass{"Cell",
                                            {
                                                {"Id", nullptr, &TypedSlots<Cell, &CellId>},
                                                {"MyImage", nullptr, &TypedSlots<Cell, &CellMyImage>},
                                            },
                                            false,
                                            true,
                                            {
                                                {"MyTile", &CellGetTile, &CellSetTile},
                                                {"isUsed", &CellGetUsed, &CellSetUsed},
                                                {"myTileIndex", &CellGetIndex, &CellSetIndex},
                                            }};
  return scriptClass;
}

#undef TM

}  // namespace Halvex::ScriptTables

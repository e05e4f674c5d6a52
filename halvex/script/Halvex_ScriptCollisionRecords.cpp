// The hit records of the collision library as script tables, built through
// the script's own constructors ("CreateBRECT_C" and its kin).

#include "halvex/script/Halvex_ScriptCollision.h"

#include <algorithm>

// ---- Hit records ---------------------------------------------------------------------------

namespace Collision2D {

namespace {
namespace collision_records_local {

// A new table from the script global name (called with no arguments), or a
// plain table when that global is missing, fails or gives something else.
// Nothing is left on the stack but the table.
int NewRecordTable(lua_State* state, const char* constructor) {
  // The height is remembered so that a failed attempt can be undone, whatever it left behind: a
  // value that is no function, an error message or a result that is no table.
  const int top = lua_gettop(state);
  lua_getglobal(state, constructor);
  // The tests run from left to right and each relies on the one before. A successful lua_pcall
  // replaces the function with exactly one result, so the top of the stack is then the new table.
  if (lua_isfunction(state, -1) && lua_pcall(state, 0, 1, 0) == 0 && lua_istable(state, -1)) return lua_gettop(state);
  lua_settop(state, top);
  lua_newtable(state);
  return lua_gettop(state);
}

// The table index must be absolute. The push moves the top, so an index such as -1 would name the
// number and not the table by the time the field is set.
void SetNumber(lua_State* state, int table, const char* field, double value) {
  lua_pushnumber(state, value);
  lua_setfield(state, table, field);
}

// Ids of hit records are their bits read as a signed 32-bit number.
double SignedId(std::uint32_t id) { return static_cast<double>(static_cast<std::int32_t>(id)); }

// Points and vectors have the same two components but are pushed by different functions, so the
// choice between this and SetVector decides what kind of value the script sees.
void SetPoint(lua_State* state, int table, const char* field, const Math::Vector2D& p) {
  Lua::PushPoint2D(state, p.x, p.y);
  lua_setfield(state, table, field);
}

void SetVector(lua_State* state, int table, const char* field, const Math::Vector2D& v) {
  Lua::PushVector2D(state, v.x, v.y);
  lua_setfield(state, table, field);
}

// The array table T at index table gets its elements (the count values on
// top of the stack) through "CreateArrayTable" or "CreateArrayTableVar";
// they are stored at 1..count directly when that global is missing or
// fails. The elements are popped.
void FillArray(lua_State* state, int table, int count, const char* filler) {
  // Index of the lowest element: with 8 elements and the top at 12 they occupy 5 to 12, so first
  // is 5.
  const int first = lua_gettop(state) - count + 1;
  bool filled = false;
  lua_getglobal(state, filler);
  // Room is needed for the table and a second copy of the elements. If the stack cannot grow, the
  // filler is skipped and the direct store below takes over.
  if (lua_isfunction(state, -1) && lua_checkstack(state, count + 2)) {
    lua_pushvalue(state, table);
    // The filler gets copies because lua_pcall consumes its arguments; the originals must survive
    // in case the call fails.
    for (int i = 0; i < count; ++i) lua_pushvalue(state, first + i);
    filled = lua_pcall(state, count + 1, 0, 0) == 0;
  }
  // Removes the filler that was not called, or the error message of a failed call, so that the
  // elements are on top again in either case.
  lua_settop(state, first + count - 1);
  // A filler that failed halfway may have stored some elements already. Writing all keys from 1 to
  // count covers those as well.
  if (!filled) {
    for (int i = 0; i < count; ++i) {
      lua_pushvalue(state, first + i);
      lua_rawseti(state, table, i + 1);
    }
  }
  // Pops the elements. The array table has to lie below them, or it would be dropped too.
  lua_settop(state, first - 1);
}

// Makes an array of kMaxPoints elements, leaves it on top and returns its index. The callable must
// push exactly one value for each call, because FillArray finds the elements by counting down from
// the top.
template <class Push>
int FixedArray(lua_State* state, Push push) {
  lua_newtable(state);
  const int table = lua_gettop(state);
  // When the stack cannot grow the caller still gets a table, only an empty one, so the field it
  // is meant for is set all the same.
  if (!lua_checkstack(state, 8)) return table;
  for (int i = 0; i < ShapeHitRecord::kMaxPoints; ++i) push(i);
  FillArray(state, table, ShapeHitRecord::kMaxPoints, "CreateArrayTable");
  return table;
}

// The whole array as the record holds it (the used entries and the ones
// kept for reuse; a record read from a stream holds fewer than its
// allocated count, and only those exist).
template <class T, class Convert>
void SetVariableArray(lua_State* state, int table, const char* field, const RecordArray<T>& list, Convert convert) {
  // A negative allocated count is taken as 0 before the cast to an unsigned type, where it would
  // turn huge. Allocated 16 with 5 stored gives 5; allocated -1 gives 0.
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int32_t>(list.Allocated(), 0)), list.Stored());
  lua_newtable(state);
  const int array = lua_gettop(state);
  // Every element takes exactly one slot, nil when it could not be made.
  const auto convertAt = [&](std::size_t i) {
    // The converters push nothing when they return -1. The nil takes the place of the missing
    // element, so later elements keep their positions and FillArray's count stays right.
    if (convert(state, &list[i]) < 0) lua_pushnil(state);
  };
  // The script's filler takes all elements at once while the stack holds
  // them; longer arrays are stored in chunks, without it.
  constexpr std::size_t kMostAtOnce = 2000;
  // The margin of 16 leaves room for the work of one conversion on top of the elements already
  // pushed.
  if (count <= kMostAtOnce && lua_checkstack(state, static_cast<int>(count) + 16)) {
    for (std::size_t i = 0; i < count; ++i) convertAt(i);
    // This also runs for an empty list: the filler is then called with the table alone.
    FillArray(state, array, static_cast<int>(count), "CreateArrayTableVar");
  } else {
    constexpr std::size_t kChunk = 64;
    for (std::size_t stored = 0; stored < count;) {
      const std::size_t chunk = std::min(kChunk, count - stored);
      // If the stack cannot grow even for one chunk, the array ends after the elements stored so
      // far.
      if (!lua_checkstack(state, static_cast<int>(chunk) + 16)) break;
      for (std::size_t i = 0; i < chunk; ++i) convertAt(stored + i);
      // lua_rawseti pops the top value, which is the last of the chunk, so the keys run downwards.
      // For 2050 elements the final chunk has 2 with 2048 stored before it, and fills 2050 and
      // then 2049.
      for (std::size_t i = chunk; i > 0; --i) lua_rawseti(state, array, static_cast<int>(stored + i));
      stored += chunk;
    }
  }
  // Brings the array to the top, where lua_setfield expects the value that it pops.
  lua_settop(state, array);
  lua_setfield(state, table, field);
}

// Fills the fields that circle and segment hits have in common. Each array helper leaves its table
// on top and the lua_setfield after it takes that table away, so the stack height is the same
// before and after.
void SetShapeHitFields(lua_State* state, int t, const ShapeHitRecord& r) {
  SetNumber(state, t, "id", SignedId(r.id));
  SetPoint(state, t, "contactPosition", r.contactPosition);
  SetNumber(state, t, "contactOrientation", r.contactOrientation);
  SetNumber(state, t, "penetrationDistance", r.penetrationDistance);
  PushPointArray(state, r.contactPoint.data());
  lua_setfield(state, t, "contactPoint");
  PushVectorArray(state, r.normal.data());
  lua_setfield(state, t, "normal");
  SetNumber(state, t, "numberOfIntersectedPoints", r.numberOfIntersectedPoints);
  SetNumber(state, t, "userId", r.userId);
  PushIdArray(state, r.myLineSegmentUserId.data());
  lua_setfield(state, t, "myLineSegmentUserId");
  PushIdArray(state, r.myCircleUserId.data());
  lua_setfield(state, t, "myCircleUserId");
}

// The part shared by both tile entry records. The id is written as it is here, without the signed
// reading that the hit records use.
void SetTileEntryBase(lua_State* state, int t, const TMAP_DATA_BASE& r) {
  SetNumber(state, t, "id", r.id);
  SetNumber(state, t, "cellX", r.cellX);
  SetNumber(state, t, "cellY", r.cellY);
  SetNumber(state, t, "collisionSide", r.collisionSide);
  SetNumber(state, t, "hotSpotIndex", r.hotSpotIndex);
}

}  // namespace collision_records_local
}  // namespace

// Leaves the rectangle on top of the stack and returns its index. It is a plain table: no script
// constructor is asked for it.
int PushHvxRect(lua_State* state, const HvxRect& r) {
  using namespace collision_records_local;
  lua_createtable(state, 0, 0);
  const int t = lua_gettop(state);
  SetNumber(state, t, "top", r.top);
  SetNumber(state, t, "left", r.left);
  SetNumber(state, t, "right", r.right);
  SetNumber(state, t, "bottom", r.bottom);
  return t;
}

// The pointer must lead to at least kMaxPoints elements, since that many are read however many
// points are in use.
int PushPointArray(lua_State* state, const Math::Vector2D* points) {
  using namespace collision_records_local;
  return FixedArray(state, [&](int i) { Lua::PushPoint2D(state, points[i].x, points[i].y); });
}

int PushVectorArray(lua_State* state, const Math::Vector2D* vectors) {
  using namespace collision_records_local;
  return FixedArray(state, [&](int i) { Lua::PushVector2D(state, vectors[i].x, vectors[i].y); });
}

// User ids keep their unsigned value: 0xFFFFFFFF becomes 4294967295 here, while SignedId would
// make it -1.
int PushIdArray(lua_State* state, const std::uint32_t* ids) {
  using namespace collision_records_local;
  return FixedArray(state, [&](int i) { lua_pushnumber(state, ids[i]); });
}

// Sets the rule for the record builders below: success leaves one table on top and returns its
// index, and a null record or a full stack returns -1 with nothing pushed. SetVariableArray
// depends on both halves.
int CreateBRECT_C(lua_State* state, const BRECT_C* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 16)) return -1;
  // The script's constructor runs first and the fields are written over its result, so its
  // defaults survive only in fields that are not set here.
  const int t = NewRecordTable(state, "CreateBRECT_C");
  SetNumber(state, t, "id", SignedId(r->id));
  PushHvxRect(state, r->rectangleIntersection);
  lua_setfield(state, t, "rectangleIntersection");
  SetPoint(state, t, "contactPosition", r->contactPosition);
  SetNumber(state, t, "contactOrientation", r->contactOrientation);
  return t;
}

// Differs from CreateLNS_C only in the constructor it asks for; the fields come from the same
// helper.
int CreateCIR_C(lua_State* state, const CIR_C* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateCIR_C");
  SetShapeHitFields(state, t, *r);
  return t;
}

int CreateLNS_C(lua_State* state, const LNS_C* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateLNS_C");
  SetShapeHitFields(state, t, *r);
  return t;
}

// Holds the segment and circle hits as nested records. Each nested builder reserves its own stack
// space, so the 16 slots asked for here cover this level alone.
int CreateDGEO_C(lua_State* state, const DGEO_C* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateDGEO_C");
  SetNumber(state, t, "id", SignedId(r->id));
  SetPoint(state, t, "contactPosition", r->contactPosition);
  SetNumber(state, t, "contactOrientation", r->contactOrientation);
  SetNumber(state, t, "penetrationDistance", r->penetrationDistance);
  SetVariableArray(state, t, "lineSegments", r->lineSegments,
                   [](lua_State* s, const LNS_C* e) { return CreateLNS_C(s, e); });
  SetVariableArray(state, t, "circles", r->circles, [](lua_State* s, const CIR_C* e) { return CreateCIR_C(s, e); });
  // The arrays also contain entries kept for reuse, so a script has to take the number of current
  // hits from these two counts and not from the length of the arrays.
  SetNumber(state, t, "currentLineSegmentsNumber", r->lineSegments.Used());
  SetNumber(state, t, "currentCirclesNumber", r->circles.Used());
  SetNumber(state, t, "deltaBuffer", r->deltaBuffer);
  SetNumber(state, t, "buffer_LineSegments", r->lineSegments.Allocated());
  SetNumber(state, t, "buffer_Circles", r->circles.Allocated());
  return t;
}

// Called directly and also for every element of staticEntries in CreateTMAP_C, where -1 turns into
// a nil element.
int CreateTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 8)) return -1;
  const int t = NewRecordTable(state, "CreateTMAP_DATA_BASE");
  SetTileEntryBase(state, t, *r);
  return t;
}

// Adds to the common tile fields a position, pushed as a point, and a normal, pushed as a vector.
int CreateTMAP_DATA(lua_State* state, const TMAP_DATA* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 8)) return -1;
  const int t = NewRecordTable(state, "CreateTMAP_DATA");
  SetTileEntryBase(state, t, *r);
  SetPoint(state, t, "position", r->position);
  SetVector(state, t, "normal", r->normal);
  SetNumber(state, t, "zAngle", r->zAngle);
  return t;
}

// Collects the tile entries in two arrays: the new ones as full records with position and normal,
// the static ones with the base fields only.
int CreateTMAP_C(lua_State* state, const TMAP_C* r) {
  using namespace collision_records_local;
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateTMAP_C");
  SetNumber(state, t, "id", SignedId(r->id));
  SetPoint(state, t, "contactPosition", r->contactPosition);
  SetNumber(state, t, "contactOrientation", r->contactOrientation);
  SetNumber(state, t, "penetrationDistance", r->penetrationDistance);
  // The casts make these numbers unsigned, so a negative value would reach the script as a large
  // positive one: -1 as 4294967295. CreateDGEO_C writes its counterparts without the cast.
  SetNumber(state, t, "deltaBuffer", static_cast<std::uint32_t>(r->deltaBuffer));
  SetNumber(state, t, "currentNewIdsNumber", static_cast<std::uint32_t>(r->newEntries.Used()));
  SetNumber(state, t, "currentStaticIdsNumber", static_cast<std::uint32_t>(r->staticEntries.Used()));
  SetNumber(state, t, "buffer_NewIds", static_cast<std::uint32_t>(r->newEntries.Allocated()));
  SetNumber(state, t, "buffer_StaticIds", static_cast<std::uint32_t>(r->staticEntries.Allocated()));
  // As in CreateDGEO_C, the array can be longer than the current number written above, which
  // counts the used entries alone.
  SetVariableArray(state, t, "newEntries", r->newEntries,
                   [](lua_State* s, const TMAP_DATA* e) { return CreateTMAP_DATA(s, e); });
  SetVariableArray(state, t, "staticEntries", r->staticEntries,
                   [](lua_State* s, const TMAP_DATA_BASE* e) { return CreateTMAP_DATA_BASE(s, e); });
  return t;
}

}  // namespace Collision2D

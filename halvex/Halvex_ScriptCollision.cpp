// Script tables of the collision library and the 2-D shapes, and the
// converters of the hit records.
//
// Shapes and rectangles reach scripts as values the script owns (a copy in
// the userdata): a shape a test hands back, or the rectangle of an object,
// stays valid however long the script keeps it, and writing to it never
// reaches into the engine by accident. Engine-held collision objects
// (dynamic objects, primitives, layers, actors, the engine) are handles
// that die with their object.

#include "halvex/Internal_ScriptArgs.h"
#include "halvex/Halvex_ScriptCollision.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_DynamicPrimitives.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "collision2d/Collision_TileMap.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

// ---- Hit records ---------------------------------------------------------------------------

namespace Collision2D {

namespace {

// A new table from the script global name (called with no arguments), or a
// plain table when that global is missing, fails or gives something else.
// Nothing is left on the stack but the table.
int NewRecordTable(lua_State* state, const char* constructor) {
  // The stack height is kept so that a failed attempt can be undone in one step: a global that is
  // no function, the error message of a failed call and a result that is no table are all dropped
  // by the settop below. On either path the table ends up at top + 1.
  const int top = lua_gettop(state);
  lua_getglobal(state, constructor);
  // The tests run left to right: only a function is called, and lua_pcall replaces it with exactly
  // one value, the result or the error message. So the table test always looks at what the call
  // left, and the index returned is that of the table.
  if (lua_isfunction(state, -1) && lua_pcall(state, 0, 1, 0) == 0 && lua_istable(state, -1)) return lua_gettop(state);
  lua_settop(state, top);
  lua_newtable(state);
  return lua_gettop(state);
}

// The index in table must be absolute, because the pushed value shifts negative indices by one.
// lua_setfield pops the value again, so the stack height is unchanged for the caller.
void SetNumber(lua_State* state, int table, const char* field, double value) {
  lua_pushnumber(state, value);
  lua_setfield(state, table, field);
}

// Ids of hit records are their bits read as a signed 32-bit number.
double SignedId(std::uint32_t id) { return static_cast<double>(static_cast<std::int32_t>(id)); }

// Stores a point as a field. This relies on PushPoint2D leaving one value, which lua_setfield then
// takes; table must be an absolute index here too.
void SetPoint(lua_State* state, int table, const char* field, const Math::Vector2D& p) {
  Lua::PushPoint2D(state, p.x, p.y);
  lua_setfield(state, table, field);
}

// The same as SetPoint, but the script gets the value that PushVector2D makes, so positions and
// directions stay different kinds of value on the script side.
void SetVector(lua_State* state, int table, const char* field, const Math::Vector2D& v) {
  Lua::PushVector2D(state, v.x, v.y);
  lua_setfield(state, table, field);
}

// The array table T at index table gets its elements (the count values on
// top of the stack) through "CreateArrayTable" or "CreateArrayTableVar";
// they are stored at 1..count directly when that global is missing or
// fails. The elements are popped.
void FillArray(lua_State* state, int table, int count, const char* filler) {
  // Index of the first element. With the top at 10 and a count of 4 it is 7, so the elements sit
  // at 7 to 10. With a count of 0 it is one above the top, and both settop calls below then leave
  // the caller's values alone.
  const int first = lua_gettop(state) - count + 1;
  bool filled = false;
  lua_getglobal(state, filler);
  // The call needs room for the table and count copies on top of the global that is already
  // pushed. If the stack cannot grow that far the filler is skipped and the direct loop below does
  // the work.
  if (lua_isfunction(state, -1) && lua_checkstack(state, count + 2)) {
    // The filler is called as filler(table, element1, element2, ...). It gets copies of the
    // elements, so the originals are still in place when the call fails.
    lua_pushvalue(state, table);
    for (int i = 0; i < count; ++i) lua_pushvalue(state, first + i);
    // No results are asked for, so the filler has to write into the table it is given; a new table
    // that it returned would be lost.
    filled = lua_pcall(state, count + 1, 0, 0) == 0;
  }
  // Removes what the attempt left above the elements, be it a global that was not called or an
  // error message. In the example above the top is back at 10.
  lua_settop(state, first + count - 1);
  // A filler that failed halfway may have stored some elements already. The loop writes every key
  // from 1 to count again, so the outcome does not depend on how far it came. lua_rawseti also
  // bypasses any metamethods of the table.
  if (!filled) {
    for (int i = 0; i < count; ++i) {
      lua_pushvalue(state, first + i);
      lua_rawseti(state, table, i + 1);
    }
  }
  // Pops the elements, which in the example sets the top to 6. For callers that pushed the
  // elements straight after the array table, that table is then on top.
  lua_settop(state, first - 1);
}

// Builds an array of exactly kMaxPoints elements and leaves it on top of the stack. The push
// callback gets the zero-based index and must leave one value each time, since FillArray finds the
// first element by counting down from the top.
template <class Push>
int FixedArray(lua_State* state, Push push) {
  lua_newtable(state);
  const int table = lua_gettop(state);
  // When the stack cannot grow, an empty table is returned instead of an error, so callers can
  // still store it as a field. The 8 slots are a fixed number and are not worked out from
  // kMaxPoints, so a larger kMaxPoints needs a larger reservation here.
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
  // The allocated count is raised to at least 0 before the cast, because -1 as a size_t would
  // become a huge number. The smaller of the two counts wins: 10 allocated with 4 stored gives 4,
  // and -1 allocated gives 0.
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int32_t>(list.Allocated(), 0)), list.Stored());
  lua_newtable(state);
  const int array = lua_gettop(state);
  // Every element takes exactly one slot, nil when it could not be made.
  const auto convertAt = [&](std::size_t i) {
    // A converter that returns -1 has pushed nothing. Without the nil the stack would hold fewer
    // than count elements, and FillArray would take the slots below them, the array table among
    // them, for elements. The nil leaves a hole at that key and keeps the later elements at their
    // own keys.
    if (convert(state, &list[i]) < 0) lua_pushnil(state);
  };
  // The script's filler takes all elements at once while the stack holds
  // them; longer arrays are stored in chunks, without it.
  constexpr std::size_t kMostAtOnce = 2000;
  // The 16 extra slots are working room for the converters and for the filler call on top of the
  // elements themselves. A refusal here is no failure: the chunked branch needs far fewer slots
  // and is tried next.
  if (count <= kMostAtOnce && lua_checkstack(state, static_cast<int>(count) + 16)) {
    for (std::size_t i = 0; i < count; ++i) convertAt(i);
    FillArray(state, array, static_cast<int>(count), "CreateArrayTableVar");
  } else {
    // Bounds the stack use of long arrays. With 2500 elements there are 39 full chunks, which make
    // 2496, and a last one of 4.
    constexpr std::size_t kChunk = 64;
    for (std::size_t stored = 0; stored < count;) {
      const std::size_t chunk = std::min(kChunk, count - stored);
      // If not even a chunk fits, the array keeps the elements stored so far and is still attached
      // to the record. It is then shorter than the counts that the record reports.
      if (!lua_checkstack(state, static_cast<int>(chunk) + 16)) break;
      for (std::size_t i = 0; i < chunk; ++i) convertAt(stored + i);
      // lua_rawseti pops the top value, so the chunk is stored from its last element to its first.
      // For the second chunk, stored is 64 and i starts at 64: element 127 is on top and goes to
      // key 128, which is its zero-based index plus one.
      for (std::size_t i = chunk; i > 0; --i) lua_rawseti(state, array, static_cast<int>(stored + i));
      stored += chunk;
    }
  }
  // Puts the array itself on top whichever branch ran, because lua_setfield stores and pops the
  // topmost value.
  lua_settop(state, array);
  lua_setfield(state, table, field);
}

// Writes the fields that circle and line segment hits have in common into the table at t. The id
// goes through SignedId, so bits 0x80000001 reach the script as -2147483647. The fixed arrays are
// written in full, whatever numberOfIntersectedPoints holds.
void SetShapeHitFields(lua_State* state, int t, const ShapeHitRecord& r) {
  SetNumber(state, t, "id", SignedId(r.id));
  SetPoint(state, t, "contactPosition", r.contactPosition);
  SetNumber(state, t, "contactOrientation", r.contactOrientation);
  SetNumber(state, t, "penetrationDistance", r.penetrationDistance);
  // The array helpers leave their table on top and lua_setfield takes it from there, so each pair
  // of lines has to stay together and in this order.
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

// Fields shared by both kinds of tile entry; CreateTMAP_DATA adds its own after them. The id is
// written as it stands, without the signed reading that the ids of the hit records get.
void SetTileEntryBase(lua_State* state, int t, const TMAP_DATA_BASE& r) {
  SetNumber(state, t, "id", r.id);
  SetNumber(state, t, "cellX", r.cellX);
  SetNumber(state, t, "cellY", r.cellY);
  SetNumber(state, t, "collisionSide", r.collisionSide);
  SetNumber(state, t, "hotSpotIndex", r.hotSpotIndex);
}

}  // namespace

// Makes a plain table and not an HvxRect userdata as PushRect does. Its four field names are the
// ones RectAt reads, so a script can pass the rectangle of a hit record on to
// SetObjectBoundingRectangle of the engine. Returns the index of the table, which is on top.
int PushHvxRect(lua_State* state, const HvxRect& r) {
  lua_createtable(state, 0, 0);
  const int t = lua_gettop(state);
  SetNumber(state, t, "top", r.top);
  SetNumber(state, t, "left", r.left);
  SetNumber(state, t, "right", r.right);
  SetNumber(state, t, "bottom", r.bottom);
  return t;
}

// Reads kMaxPoints entries without a length check, so the pointer must lead to at least that many.
// Returns the stack index of the new array.
int PushPointArray(lua_State* state, const Math::Vector2D* points) {
  return FixedArray(state, [&](int i) { Lua::PushPoint2D(state, points[i].x, points[i].y); });
}

// As PushPointArray, with the same demand on the length, but with elements made by PushVector2D.
int PushVectorArray(lua_State* state, const Math::Vector2D* vectors) {
  return FixedArray(state, [&](int i) { Lua::PushVector2D(state, vectors[i].x, vectors[i].y); });
}

// These ids are pushed as unsigned numbers, unlike the id field of a hit record: 0xFFFFFFFF
// arrives as 4294967295 here and would be -1 through SignedId.
int PushIdArray(lua_State* state, const std::uint32_t* ids) {
  return FixedArray(state, [&](int i) { lua_pushnumber(state, ids[i]); });
}

// All converters of this group share one contract: the result is the index of a single new table
// on top, or -1 with nothing pushed when the record is null or the stack cannot grow.
// SetVariableArray depends on that to keep its elements in step.
int CreateBRECT_C(lua_State* state, const BRECT_C* r) {
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateBRECT_C");
  SetNumber(state, t, "id", SignedId(r->id));
  PushHvxRect(state, r->rectangleIntersection);
  lua_setfield(state, t, "rectangleIntersection");
  SetPoint(state, t, "contactPosition", r->contactPosition);
  SetNumber(state, t, "contactOrientation", r->contactOrientation);
  return t;
}

// The table comes from the script's own global CreateCIR_C when there is one, so the script can
// prepare it, with a metatable or extra fields for instance; the record's fields are then written
// over it. Without that global the script gets a plain table with the same fields.
int CreateCIR_C(lua_State* state, const CIR_C* r) {
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateCIR_C");
  SetShapeHitFields(state, t, *r);
  return t;
}

// Differs from CreateCIR_C only in the script constructor it calls, so the two kinds of hit can be
// told apart only if the script's constructors mark them.
int CreateLNS_C(lua_State* state, const LNS_C* r) {
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateLNS_C");
  SetShapeHitFields(state, t, *r);
  return t;
}

// Converts a whole geometry hit with its nested hits. Each nested element goes through CreateLNS_C
// or CreateCIR_C and so calls the script's constructor for it once, spare entries included. The 16
// slots cover this level only; the arrays reserve their own.
int CreateDGEO_C(lua_State* state, const DGEO_C* r) {
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateDGEO_C");
  SetNumber(state, t, "id", SignedId(r->id));
  SetPoint(state, t, "contactPosition", r->contactPosition);
  SetNumber(state, t, "contactOrientation", r->contactOrientation);
  SetNumber(state, t, "penetrationDistance", r->penetrationDistance);
  SetVariableArray(state, t, "lineSegments", r->lineSegments,
                   [](lua_State* s, const LNS_C* e) { return CreateLNS_C(s, e); });
  SetVariableArray(state, t, "circles", r->circles, [](lua_State* s, const CIR_C* e) { return CreateCIR_C(s, e); });
  // The arrays also hold entries kept for reuse, so a script has to stop at these numbers and not
  // at the array length. With 2 used out of 10 allocated and stored, lineSegments has 10 elements
  // and currentLineSegmentsNumber is 2.
  SetNumber(state, t, "currentLineSegmentsNumber", r->lineSegments.Used());
  SetNumber(state, t, "currentCirclesNumber", r->circles.Used());
  SetNumber(state, t, "deltaBuffer", r->deltaBuffer);
  // The allocated counts are reported as the record holds them, so they can be larger than the
  // length of the arrays when fewer elements were stored.
  SetNumber(state, t, "buffer_LineSegments", r->lineSegments.Allocated());
  SetNumber(state, t, "buffer_Circles", r->circles.Allocated());
  return t;
}

// Converter for the short form of a tile entry, used for the static entries of a tile map hit. It
// follows the same contract of a table index or -1.
int CreateTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* r) {
  if (!r || !lua_checkstack(state, 8)) return -1;
  const int t = NewRecordTable(state, "CreateTMAP_DATA_BASE");
  SetTileEntryBase(state, t, *r);
  return t;
}

// The longer form used for the new entries: the base fields first, then position, normal and
// angle. The position is pushed as a point and the normal as a vector.
int CreateTMAP_DATA(lua_State* state, const TMAP_DATA* r) {
  if (!r || !lua_checkstack(state, 8)) return -1;
  const int t = NewRecordTable(state, "CreateTMAP_DATA");
  SetTileEntryBase(state, t, *r);
  SetPoint(state, t, "position", r->position);
  SetVector(state, t, "normal", r->normal);
  SetNumber(state, t, "zAngle", r->zAngle);
  return t;
}

// Like CreateDGEO_C in its layout, with two lists of tile entries. The counts pass through an
// unsigned cast, so a count of -1 would show up in the script as 4294967295 and not as a negative
// number.
int CreateTMAP_C(lua_State* state, const TMAP_C* r) {
  if (!r || !lua_checkstack(state, 16)) return -1;
  const int t = NewRecordTable(state, "CreateTMAP_C");
  SetNumber(state, t, "id", SignedId(r->id));
  SetPoint(state, t, "contactPosition", r->contactPosition);
  SetNumber(state, t, "contactOrientation", r->contactOrientation);
  SetNumber(state, t, "penetrationDistance", r->penetrationDistance);
  SetNumber(state, t, "deltaBuffer", static_cast<std::uint32_t>(r->deltaBuffer));
  SetNumber(state, t, "currentNewIdsNumber", static_cast<std::uint32_t>(r->newEntries.Used()));
  SetNumber(state, t, "currentStaticIdsNumber", static_cast<std::uint32_t>(r->staticEntries.Used()));
  SetNumber(state, t, "buffer_NewIds", static_cast<std::uint32_t>(r->newEntries.Allocated()));
  SetNumber(state, t, "buffer_StaticIds", static_cast<std::uint32_t>(r->staticEntries.Allocated()));
  // Both arrays carry spare entries as well, so the script needs currentNewIdsNumber and
  // currentStaticIdsNumber to know where the used ones end.
  SetVariableArray(state, t, "newEntries", r->newEntries,
                   [](lua_State* s, const TMAP_DATA* e) { return CreateTMAP_DATA(s, e); });
  SetVariableArray(state, t, "staticEntries", r->staticEntries,
                   [](lua_State* s, const TMAP_DATA_BASE* e) { return CreateTMAP_DATA_BASE(s, e); });
  return t;
}

}  // namespace Collision2D

// ---- Tables --------------------------------------------------------------------------------

namespace Halvex::ScriptTables {

using Lua::MethodRecord;
using Lua::PropertyRecord;
using Lua::TypedSlots;
using Lua::TypedValue;
using Math::Circle2D;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;
namespace C2 = Collision2D;

namespace {


// Follows Lua's idea of truth: only nil, false and a missing argument give false. The number 0
// counts as true, so a script that passes 0 to switch a flag off switches it on.
bool FlagAt(lua_State* state, int i) { return lua_toboolean(state, i) != 0; }

// The result is null when the argument is not a value of the named class, and callers test for
// that. The cast from void pointer checks nothing, so name must be the script class that belongs
// to T.
template <class T>
T* ShapeAt(lua_State* state, int i, const char* name) {
  return static_cast<T*>(Lua::ToValue(state, i, name));
}

// These small push helpers return 1, the number of results, so that a method can return their
// result directly. Methods with several results ignore it and return their own count.
int PushPoint(lua_State* state, const Vector2D& p) {
  Lua::PushPoint2D(state, p.x, p.y);
  return 1;
}
int PushVector(lua_State* state, const Vector2D& v) {
  Lua::PushVector2D(state, v.x, v.y);
  return 1;
}
int PushBool(lua_State* state, bool value) {
  lua_pushboolean(state, value ? 1 : 0);
  return 1;
}
int PushNumber(lua_State* state, double value) {
  lua_pushnumber(state, value);
  return 1;
}
// The name decides how the userdata is read back later: ShapeAt casts by name alone, so a value
// pushed under the name of another class would be read as the wrong type.
template <class T>
int PushCopy(lua_State* state, const T& value, const char* name) {
  Lua::PushValueCopy(state, value, name);
  return 1;
}
int PushSegment(lua_State* state, const LineSegment2D& s) { return PushCopy(state, s, "LineSegment2D"); }
int PushCircle(lua_State* state, const Circle2D& c) { return PushCopy(state, c, "Circle2D"); }
int PushRay(lua_State* state, const Ray2D& r) { return PushCopy(state, r, "Ray2D"); }
// Only the four edges go into the script's copy. Whatever else an HvxRect holds stays as its
// constructor leaves it.
int PushRect(lua_State* state, const C2::HvxRect& r) {
  C2::HvxRect copy;
  copy.top = r.top;
  copy.left = r.left;
  copy.right = r.right;
  copy.bottom = r.bottom;
  return PushCopy(state, copy, "HvxRect");
}

// ---- LineSegment2D ----

using Segment = LineSegment2D;
// Wraps a function that takes the shape by reference into the form the method tables store. In the
// wrapped functions index 1 is the first argument after the object, and Top counts without the
// object.
#define SEG(f) &TypedValue<Segment, &f>

int SegGetPointA(lua_State* state, Segment& s) { return PushPoint(state, s.GetPointA()); }
int SegGetPointB(lua_State* state, Segment& s) { return PushPoint(state, s.GetPointB()); }
// A call without arguments changes nothing. The setters return 0 results, so the script sees no
// value and no error in that case.
int SegSetPointA(lua_State* state, Segment& s) {
  if (Top(state) >= 1) s.SetPointA(Lua::GetPoint2D(state, 1));
  return 0;
}
int SegSetPointB(lua_State* state, Segment& s) {
  if (Top(state) >= 1) s.SetPointB(Lua::GetPoint2D(state, 1));
  return 0;
}
// Accepts another segment or its two end points. A single argument that is no segment gives no
// results at all, so the script sees nil where it expects the code.
int SegClassifyToLineSegment(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  Segment other;
  if (const Segment* given = ShapeAt<Segment>(state, 1, "LineSegment2D")) {
    other = *given;
  } else if (Top(state) >= 2) {
    other = Segment(Lua::GetPoint2D(state, 1), Lua::GetPoint2D(state, 2));
  } else {
    return 0;
  }
  Vector2D point;
  // Point and overlap are pushed whatever the code says, so the script always gets three results.
  // Starting the overlap at zero length from (0, 0) gives it defined values when the test does not
  // fill it.
  Segment overlap(Vector2D(0, 0), Vector2D(0, 0));
  const int code = s.ClassifyToLineSegment(other, point, overlap);
  lua_pushinteger(state, code);
  PushPoint(state, point);
  PushSegment(state, overlap);
  return 3;
}
// One body for the yes-or-no tests between two segments; the member pointer picks the test at
// compile time. An argument of another kind gives no result and not false, though a script that
// only checks for truth cannot tell them apart.
template <bool (Segment::*Test)(const Segment&) const>
int SegPairTest(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Segment* other = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!other) return 0;
  return PushBool(state, (s.*Test)(*other));
}
int SegAngleBetween(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Segment* other = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!other) return 0;
  return PushNumber(state, s.AngleBetween(*other));
}
// Returns the code and both points in every case, whether or not the test wrote them. Which points
// count has to be read from the code.
int SegClassifyToCircle(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D points[2];
  lua_pushinteger(state, s.ClassifyToCircle(*circle, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int SegTangent(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D point;
  // Tangent fills point while the argument of PushBool is worked out, so this line has to come
  // before the one that pushes the point.
  PushBool(state, s.Tangent(*circle, point));
  PushPoint(state, point);
  return 2;
}
int SegClassifyToRay(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Ray2D* ray = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!ray) return 0;
  Vector2D point;
  Segment overlap(Vector2D(0, 0), Vector2D(0, 0));
  // The test runs before its outputs are pushed, and the push order is the order of the script's
  // results: code, point, overlap.
  lua_pushinteger(state, s.ClassifyToRay(*ray, point, overlap));
  PushPoint(state, point);
  PushSegment(state, overlap);
  return 3;
}
int SegClassifyToLine(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Line2D* line = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!line) return 0;
  Vector2D point;
  lua_pushinteger(state, s.ClassifyToLine(*line, point));
  PushPoint(state, point);
  return 2;
}

// ---- Circle2D ----

#define CIR(f) &TypedValue<Circle2D, &f>

int CirGetCenter(lua_State* state, Circle2D& c) { return PushPoint(state, c.GetCenter()); }
int CirSetCenter(lua_State* state, Circle2D& c) {
  if (Top(state) >= 1) c.SetCenter(Lua::GetPoint2D(state, 1));
  return 0;
}
int CirGetRadius(lua_State* state, Circle2D& c) { return PushNumber(state, c.GetRadius()); }
// The script's number is a double and is narrowed by ToF32 before it reaches the circle, so
// reading the radius back can give a slightly different number, as with 0.1.
int CirSetRadius(lua_State* state, Circle2D& c) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(radius, 1);
  c.SetRadius(Lua::ToF32(radius));
  return 0;
}
// Takes another circle, or a centre point and a radius as two arguments. The circle is tried
// first, so extra arguments after a circle are ignored.
int CirClassifyToCircle(lua_State* state, Circle2D& c) {
  if (Top(state) < 1) return 0;
  Circle2D other;
  if (const Circle2D* given = ShapeAt<Circle2D>(state, 1, "Circle2D")) {
    other = *given;
  } else if (Top(state) >= 2) {
    HVX_NUMBER(radius, 2);
    other = Circle2D(Lua::GetPoint2D(state, 1), Lua::ToF32(radius));
  } else {
    return 0;
  }
  Vector2D points[2];
  lua_pushinteger(state, c.ClassifyToCircle(other, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
// The work is done by the segment with this circle as its argument. A script therefore gets the
// same code and points, in the same order, as from ClassifyToCircle called on the segment.
int CirClassifyToLineSegment(lua_State* state, Circle2D& c) {
  if (Top(state) < 1) return 0;
  const Segment* segment = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!segment) return 0;
  Vector2D points[2];
  lua_pushinteger(state, segment->ClassifyToCircle(c, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}

// ---- Ray2D ----

#define RAY(f) &TypedValue<Ray2D, &f>

int RayGetOrigin(lua_State* state, Ray2D& r) { return PushPoint(state, r.GetOrigin()); }
int RaySetOrigin(lua_State* state, Ray2D& r) {
  if (Top(state) >= 1) r.SetOrigin(Lua::GetPoint2D(state, 1));
  return 0;
}
int RayGetDirection(lua_State* state, Ray2D& r) { return PushVector(state, r.GetDirection()); }
// Reads its argument even when there is none: the direction becomes (0, 0).
int RaySetDirection(lua_State* state, Ray2D& r) {
  r.SetDirection(Lua::GetVector2D(state, 1));
  return 0;
}
// The only shape test here with four results: the code, a point, a segment and a ray. The outputs
// that are segments or rays start at (0, 0) and are pushed even when the test leaves them alone.
int RayClassifyToRay(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Ray2D* other = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!other) return 0;
  Vector2D point;
  Segment segment(Vector2D(0, 0), Vector2D(0, 0));
  Ray2D ray(Vector2D(0, 0), Vector2D(0, 0));
  lua_pushinteger(state, r.ClassifyToRay(*other, point, segment, ray));
  PushPoint(state, point);
  PushSegment(state, segment);
  PushRay(state, ray);
  return 4;
}
// The counterpart of SegPairTest for rays; it takes a ray only and gives no result for anything
// else.
template <bool (Ray2D::*Test)(const Ray2D&) const>
int RayPairTest(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Ray2D* other = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!other) return 0;
  return PushBool(state, (r.*Test)(*other));
}
int RayAngleBetween(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Ray2D* other = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!other) return 0;
  return PushNumber(state, r.AngleBetween(*other));
}
int RayClassifyToCircle(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D points[2];
  lua_pushinteger(state, r.ClassifyToCircle(*circle, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int RayTangent(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D point;
  // As in SegTangent, this call is what fills point, so the push of the point must follow it.
  PushBool(state, r.Tangent(*circle, point));
  PushPoint(state, point);
  return 2;
}
int RayClassifyToLineSegment(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Segment* segment = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!segment) return 0;
  Vector2D point;
  Segment overlap(Vector2D(0, 0), Vector2D(0, 0));
  // Runs the segment's test with the ray as argument, so the code means the same from both sides
  // and only the caller is swapped.
  lua_pushinteger(state, segment->ClassifyToRay(r, point, overlap));
  PushPoint(state, point);
  PushSegment(state, overlap);
  return 3;
}
int RayClassifyToLine(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Line2D* line = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!line) return 0;
  Vector2D point;
  // The line does the test here, so the results match those of LineClassifyToRay for the same
  // pair.
  lua_pushinteger(state, line->ClassifyToRay(r, point));
  PushPoint(state, point);
  return 2;
}

// ---- Line2D ----

#define LIN(f) &TypedValue<Line2D, &f>

int LineGetPoint(lua_State* state, Line2D& l) { return PushPoint(state, l.GetPoint()); }
int LineSetPoint(lua_State* state, Line2D& l) {
  if (Top(state) >= 1) l.SetPoint(Lua::GetPoint2D(state, 1));
  return 0;
}
int LineGetDirection(lua_State* state, Line2D& l) { return PushVector(state, l.GetDirection()); }
// A call without an argument leaves the direction as it was. That differs from RaySetDirection,
// where the same call sets it to (0, 0).
int LineSetDirection(lua_State* state, Line2D& l) {
  if (Top(state) >= 1) l.SetDirection(Lua::GetVector2D(state, 1));
  return 0;
}
int LineClassifyToLine(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Line2D* other = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!other) return 0;
  Vector2D point;
  lua_pushinteger(state, l.ClassifyToLine(*other, point));
  PushPoint(state, point);
  return 2;
}
// The pair tests between two lines, built like those of segments and rays: no result unless the
// first argument is a line.
template <bool (Line2D::*Test)(const Line2D&) const>
int LinePairTest(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Line2D* other = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!other) return 0;
  return PushBool(state, (l.*Test)(*other));
}
int LineAngleBetween(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Line2D* other = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!other) return 0;
  return PushNumber(state, l.AngleBetween(*other));
}
int LineClassifyToCircle(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D points[2];
  lua_pushinteger(state, l.ClassifyToCircle(*circle, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int LineTangent(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D point;
  PushBool(state, l.Tangent(*circle, point));
  PushPoint(state, point);
  return 2;
}
int LineClassifyToRay(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Ray2D* ray = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!ray) return 0;
  Vector2D point;
  lua_pushinteger(state, l.ClassifyToRay(*ray, point));
  PushPoint(state, point);
  return 2;
}
// Handed to the segment with the line as argument, which keeps one implementation and one set of
// codes for this pair of shapes.
int LineClassifyToLineSegment(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Segment* segment = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!segment) return 0;
  Vector2D point;
  lua_pushinteger(state, segment->ClassifyToLine(l, point));
  PushPoint(state, point);
  return 2;
}

// ---- HvxRect ----

template <float C2::HvxRect::*Field>
int RectGet(lua_State* state, void* self) {
  // One template serves the four edges, as the member pointer selects the field at compile time.
  // The cast of self is unchecked, so these accessors belong only in the HvxRect table, where self
  // is such a value.
  return Lua::GetFloatProperty(state, &(static_cast<C2::HvxRect*>(self)->*Field));
}
template <float C2::HvxRect::*Field>
int RectSet(lua_State* state, void* self) {
  // Writes into the rectangle the script owns. After rect = object:GetBoundingRectangle(), setting
  // rect.top does not move the object's rectangle; the script has to pass rect back through a
  // setter.
  return Lua::SetFloatProperty(state, &(static_cast<C2::HvxRect*>(self)->*Field));
}

// A rectangle argument: an HvxRect value, or a table with the four fields.
bool RectAt(lua_State* state, int i, C2::HvxRect& out) {
  // The userdata form is tried first, and only its four edges are copied. On a false result out is
  // untouched.
  if (const auto* rect = static_cast<const C2::HvxRect*>(Lua::ToValue(state, i, "HvxRect"))) {
    out.top = rect->top;
    out.left = rect->left;
    out.right = rect->right;
    out.bottom = rect->bottom;
    return true;
  }
  if (!lua_istable(state, i)) return false;
  // The two arrays are paired by position, so they must keep the same order. A field that is
  // missing or not a number is read as 0: a table with only top = 1 and left = 2 gives right and
  // bottom 0.
  float* fields[] = {&out.top, &out.left, &out.right, &out.bottom};
  const char* names[] = {"top", "left", "right", "bottom"};
  for (int f = 0; f < 4; ++f) {
    lua_getfield(state, i, names[f]);
    *fields[f] = Lua::ToF32(lua_tonumber(state, -1));
    // Popping before the next round also keeps a negative index i pointing at the same table.
    lua_pop(state, 1);
  }
  return true;
}

// ---- Lists ----

template <class Element, class Push>
int PushList(lua_State* state, const std::vector<Element>& list, Push push) {
  // The size is only a hint and is capped at 65536 so that a huge list does not claim its memory
  // in one go. Longer lists are still stored in full, as the table grows.
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(list.size(), 1u << 16)), 0);
  int key = 1;
  for (const Element& element : list) {
    // When the stack cannot grow, the script gets the elements stored so far as a shorter list.
    if (!lua_checkstack(state, 4)) break;
    // A push result of 0 or less means that nothing is on the stack, and the key is not used up.
    // With three entries and an empty second one, the third goes to key 2, so the list has no
    // holes but keys need not match positions.
    if (push(state, element) <= 0) continue;
    lua_rawseti(state, -2, key++);
  }
  return 1;
}

// Pushes handles to the engine's own shapes and not copies, so what a script changes through them
// changes the object. Null entries are skipped by returning 0 to PushList.
template <class Shape>
int PushShapeHandles(lua_State* state, const std::vector<std::unique_ptr<Shape>>& list, const char* name) {
  return PushList(state, list, [name](lua_State* s, const std::unique_ptr<Shape>& shape) {
    if (!shape) return 0;
    return Lua::PushSlots(s, shape.get(), name);
  });
}

// The elements are copies owned by the script, and so are those of the circle and point lists that
// follow. Changing one does not reach the object the list came from.
int PushSegmentList(lua_State* state, const std::vector<Segment>& list) {
  return PushList(state, list, [](lua_State* s, const Segment& e) { return PushSegment(s, e); });
}
int PushCircleList(lua_State* state, const std::vector<Circle2D>& list) {
  return PushList(state, list, [](lua_State* s, const Circle2D& e) { return PushCircle(s, e); });
}
int PushPointList(lua_State* state, const std::vector<Vector2D>& list) {
  return PushList(state, list, [](lua_State* s, const Vector2D& e) { return PushPoint(s, e); });
}

// ---- DynamicObject ----

using Dynamic = C2::DynamicObject;
// The counterpart of SEG for classes whose scripts hold handles and not values; the wrapped
// functions use the same argument numbering from 1.
#define DYN(f) &TypedSlots<Dynamic, &f>

template <auto Set>
int DynPoint(lua_State* state, Dynamic& o) {
  // Anything but a table is ignored without an error, so the position stays as it was and is not
  // replaced by a point read from a wrong argument.
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  (o.*Set)(Lua::GetPoint2D(state, 1));
  return 0;
}
template <void (Dynamic::*Set)(float)>
int DynFloat(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  (o.*Set)(Lua::ToF32(value));
  return 0;
}
// Turns the script's truth value into exactly 1 or 0 for setters that take a byte. A missing
// argument leaves the flag alone, while an explicit nil clears it.
template <void (Dynamic::*Set)(std::uint8_t)>
int DynFlag(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  (o.*Set)(FlagAt(state, 1) ? 1 : 0);
  return 0;
}
int DynSetZCollision(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  // The cast keeps the lowest eight bits, so a z of 257 arrives at the setter as 1.
  o.SetZCollision(static_cast<std::uint8_t>(Lua::ToU32(z)));
  return 0;
}
// The actor and its frame: a frame the actor does not have leaves the
// object without a frame (it then sits out the passes).
template <bool replace>
int DynActor(lua_State* state, Dynamic& o) {
  // Replacing the actor needs all three arguments, while adding collision data works with the
  // actor alone and then uses animation 0 and frame 0.
  const int needed = replace ? 3 : 1;
  if (Top(state) < needed) return 0;
  auto* actor = Lua::ToSlotsAs<C2::CollisionActor>(state, 1);
  if (!actor) return 0;
  double animation = 0, frame = 0;
  // An animation or frame that is given but is no number ends the call with an argument error.
  // Both are read before the object is touched, so a bad frame does not leave a half-made change.
  if (Top(state) >= 2 && !NumberAt(state, 2, animation)) return Lua::kArgumentError;
  if (Top(state) >= 3 && !NumberAt(state, 3, frame)) return Lua::kArgumentError;
  if (replace) {
    o.SetCollisionActor(actor, Lua::ToU32(animation), Lua::ToU32(frame));
  } else {
    o.AddCollisionData(actor, Lua::ToU32(animation), Lua::ToU32(frame));
  }
  return 0;
}
int DynSetBoundingRectangle(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  C2::HvxRect rect;
  // The ToValue test comes first to turn away plain tables, which RectAt alone would accept. The
  // engine's SetObjectBoundingRectangle has no such test and takes both forms.
  if (!Lua::ToValue(state, 1, "HvxRect") || !RectAt(state, 1, rect)) return 0;
  C2::CollisionFrame* frame = o.GetCurrentCollisionFrame();
  // The rectangle is set on the frame the object is showing now, and an object without a frame
  // ignores the call. The flag is true when the script leaves it out, but an explicit nil or false
  // makes it false.
  if (frame) frame->SetBoundingRectangle(rect, Top(state) >= 2 ? FlagAt(state, 2) : true);
  return 0;
}
// The z here selects which entry of the object is set and is cut to eight bits; the flag comes
// second and must be present.
int DynSetCanCollid(lua_State* state, Dynamic& o) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(z, 1);
  o.SetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z)), FlagAt(state, 2) ? 1 : 0);
  return 0;
}
// All four arguments are required. With fewer the call does nothing, and there are no defaults as
// in DynActor.
int DynSetCurrentCollisionFrame(lua_State* state, Dynamic& o) {
  if (Top(state) < 4) return 0;
  HVX_NUMBER(animation, 1);
  HVX_NUMBER(frame, 2);
  o.SetCurrentCollisionFrame(Lua::ToU32(animation), Lua::ToU32(frame), FlagAt(state, 3) ? 1 : 0,
                             FlagAt(state, 4) ? 1 : 0);
  return 0;
}
int DynGetCurrentHotSpot(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(index, 1);
  return PushPoint(state, o.GetCurrentHotSpot(static_cast<std::uint8_t>(Lua::ToU32(index))));
}
// Hands out a copy of the stored local rectangle, whereas the next function asks the object to
// work out its current one.
int DynGetBoundingRectangle(lua_State* state, Dynamic& o) { return PushRect(state, o.localBoundingRectangle); }
int DynGetCurrentBoundingRectangle(lua_State* state, Dynamic& o) {
  C2::HvxRect rect;
  o.GetCurrentBoundingRectangle(rect);
  return PushRect(state, rect);
}
int DynGetBoundingRectangleCheckingTileMap(lua_State* state, Dynamic& o) {
  return PushBool(state, o.GetBoundingRectangleCheckingTileMap() != 0);
}
int DynGetCanCollid(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  return PushBool(state, o.GetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z))) != 0);
}
// Gives handles to the shapes that hold the flip variants, so a script can edit them.
// GetCurrentCircles gives copies of plain circles instead, which suit reading only; the same split
// holds for segments and hot spots.
int DynGetCircles(lua_State* state, Dynamic& o) {
  return PushShapeHandles(state, o.GetCircles(), "DynamicCollisionCircle");
}
int DynGetLineSegments(lua_State* state, Dynamic& o) {
  return PushShapeHandles(state, o.GetLineSegments(), "DynamicCollisionLineSegment");
}
int DynGetHotSpots(lua_State* state, Dynamic& o) {
  return PushShapeHandles(state, o.GetHotSpots(), "DynamicCollisionHotSpot");
}
int DynGetCurrentCircles(lua_State* state, Dynamic& o) { return PushCircleList(state, o.GetCurrentCircles()); }
int DynGetCurrentLineSegments(lua_State* state, Dynamic& o) {
  return PushSegmentList(state, o.GetCurrentLineSegments());
}
int DynGetCurrentHotSpots(lua_State* state, Dynamic& o) { return PushPointList(state, o.GetCurrentHotSpots()); }

// ---- CollisionEngine ----

using Engine = C2::CollisionEngine;
// As DYN, for engine methods. A macro argument with a comma between template arguments needs its
// own parentheses, as some entries of the engine's method table show.
#define ENG(f) &TypedSlots<Engine, &f>

// The dynamic object an id names in this engine, or null (another kind, a
// code equal to a base, a slot that is empty).
Dynamic* DynamicOf(const Engine& engine, std::uint32_t id) {
  C2::MainCollisionObject* object = engine.GetCollisionObject(id);
  // The kind has to be compared before the cast, because static_cast does not check the type and
  // an id can name an object of another kind.
  if (!object || object->GetKind() != C2::kKindDynamicObject) return nullptr;
  return static_cast<Dynamic*>(object);
}

// False means that the argument is no number, which callers turn into an argument error. Hit
// records give ids out as signed numbers, so the value can be negative here, and the conversion
// has to give back the same 32 bits.
bool IdAt(lua_State* state, int i, std::uint32_t& id) {
  double value = 0;
  if (!NumberAt(state, i, value)) return false;
  id = Lua::ToU32(value);
  return true;
}

// Declares the variable and returns from the surrounding function on a bad argument. It expands to
// two statements, so it must stand on its own in a block and not as the body of an if, and the
// function must return int.
#define HVX_ID(var, i) \
  std::uint32_t var = 0; \
  if (!IdAt(state, i, var)) return Lua::kArgumentError

int EngSetMaximumInterpolationValue(lua_State* state, Engine& e) {
  (void)e;
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  // The value is shared by the whole collision library and not kept by the engine it is called on,
  // which is why e is unused. Setting it through one engine changes what every other engine
  // reports.
  C2::SetMaximumInterpolationValue(Lua::ToI32(value));
  return 0;
}
int EngGetMaximumInterpolationValue(lua_State* state, Engine& e) {
  (void)e;
  return PushNumber(state, C2::MaximumInterpolationValue);
}
int EngObjectInCollision(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  return PushBool(state, e.ObjectInCollision(id));
}
int EngSetObjectZCollision(lua_State* state, Engine& e) {
  if (Top(state) < 2) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(z, 2);
  // Passes the engine's answer on to the script as a number; the z is cut to eight bits first,
  // which is the width it has inside an id.
  return PushNumber(state, e.SetObjectZCollision(id, static_cast<std::uint8_t>(Lua::ToU32(z))));
}
int EngGetObjectZCollision(lua_State* state, Engine& e) {
  (void)e;
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  // The z is read from bits 16 to 23 of the id, so 0x00030012 gives 3. The engine is not asked,
  // and an id that names no object gets an answer too.
  return PushNumber(state, (id >> 16) & 0xFFu);
}
int EngSetDynamicObjectCanCollid(lua_State* state, Engine& e) {
  if (Top(state) < 3) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(z, 2);
  // An id that is no dynamic object is ignored without an error, as in the other setters by id
  // below.
  if (Dynamic* o = DynamicOf(e, id)) o->SetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z)), FlagAt(state, 3) ? 1 : 0);
  return 0;
}
int EngGetDynamicObjectCanCollid(lua_State* state, Engine& e) {
  if (Top(state) < 2) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(z, 2);
  Dynamic* o = DynamicOf(e, id);
  // An unknown id gives false, the same answer as an object that cannot collide at this z, so a
  // script cannot use this to find out whether the object exists.
  return PushBool(state, o && o->GetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z))) != 0);
}
// With optional set, the flag may be left out and then counts as 0:
// SetDynamicObjectUpdateOnIdle(id) alone switches the flag off. Without it, a call with only the
// id changes nothing.
template <void (Dynamic::*Set)(std::uint8_t), bool optional>
int EngSetDynamicFlag(lua_State* state, Engine& e) {
  if (Top(state) < (optional ? 1 : 2)) return 0;
  HVX_ID(id, 1);
  if (Dynamic* o = DynamicOf(e, id)) (o->*Set)(Top(state) >= 2 && FlagAt(state, 2) ? 1 : 0);
  return 0;
}
// Reads one flag through the member pointer and reports false for an id that names no dynamic
// object.
template <std::uint8_t (Dynamic::*Get)() const>
int EngGetDynamicFlag(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  Dynamic* o = DynamicOf(e, id);
  return PushBool(state, o && (o->*Get)() != 0);
}
int EngSetDynamicObjectCollisionThickness(lua_State* state, Engine& e) {
  if (Top(state) < 2) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(value, 2);
  if (Dynamic* o = DynamicOf(e, id)) o->SetCollisionThickness(Lua::ToF32(value));
  return 0;
}
int EngGetDynamicObjectCollisionThickness(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  Dynamic* o = DynamicOf(e, id);
  // An unknown id gives 0, so the script always gets a number.
  return PushNumber(state, o ? o->GetCollisionThickness() : 0.0f);
}
// Keeps two failures apart: ok is false when the argument is no number, and null with ok true
// means that the engine gave no layer for that index. Callers must test ok first, since the layer
// is null in both cases.
C2::CollisionLayer* LayerAt(lua_State* state, Engine& e, bool& ok) {
  double index = 0;
  ok = NumberAt(state, 1, index);
  return ok ? e.GetLayer(Lua::ToU32(index)) : nullptr;
}
// Lists the static shapes of one layer as handles. The two member pointers must belong together,
// one reading a slot and the other giving the slot count of the same kind of shape.
template <class Static, Static* (C2::CollisionLayer::*Get)(std::uint32_t) const,
          std::uint32_t (C2::CollisionLayer::*Count)() const>
int PushStatics(lua_State* state, const C2::CollisionLayer& layer, const char* name) {
  const std::uint32_t count = (layer.*Count)();
  lua_createtable(state, static_cast<int>(std::min<std::uint32_t>(count, 1u << 16)), 0);
  int key = 1;
  // Slot 0 is left out and count is the exclusive end, so a count of 4 visits slots 1, 2 and 3.
  // Empty slots use up no key: with slot 2 empty, slot 3 lands at key 2. The key of an entry is
  // therefore not its slot.
  for (std::uint32_t slot = 1; slot < count; ++slot) {
    Static* object = (layer.*Get)(slot);
    if (!object) continue;
    Lua::PushSlots(state, object, name);
    lua_rawseti(state, -2, key++);
  }
  return 1;
}
int PushStaticSegments(lua_State* state, const C2::CollisionLayer& layer) {
  return PushStatics<C2::StaticCollisionLineSegment, &C2::CollisionLayer::GetStaticLineSegment,
                     &C2::CollisionLayer::GetLineSegmentsNumber>(state, layer, "StaticCollisionLineSegment");
}
int PushStaticCircles(lua_State* state, const C2::CollisionLayer& layer) {
  return PushStatics<C2::StaticCollisionCircle, &C2::CollisionLayer::GetStaticCircle,
                     &C2::CollisionLayer::GetCirclesNumber>(state, layer, "StaticCollisionCircle");
}
// A bad index is an argument error, while a layer that is not there gives no result. Scripts have
// to expect nil in the second case and not an empty list.
template <int (*Push)(lua_State*, const C2::CollisionLayer&)>
int EngStatics(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  bool ok = false;
  C2::CollisionLayer* layer = LayerAt(state, e, ok);
  if (!ok) return Lua::kArgumentError;
  if (!layer) return 0;
  return Push(state, *layer);
}
// Returns the layer's own count, which is the slot bound used in PushStatics. It can be larger
// than the length of the matching list, since that one leaves out slot 0 and empty slots. A
// missing layer counts 0.
template <std::uint32_t (C2::CollisionLayer::*Count)() const>
int EngStaticsNumber(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  bool ok = false;
  C2::CollisionLayer* layer = LayerAt(state, e, ok);
  if (!ok) return Lua::kArgumentError;
  return PushNumber(state, layer ? (layer->*Count)() : 0u);
}
// Reuses the list methods of dynamic objects for an object named by id. The stack still holds the
// engine's arguments, with the id at index 1, so only functions that read no arguments of their
// own may be plugged in here.
template <int (*Push)(lua_State*, Dynamic&)>
int EngDynamicList(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  Dynamic* o = DynamicOf(e, id);
  if (!o) return 0;
  return Push(state, *o);
}
int EngSetObjectBoundingRectangle(lua_State* state, Engine& e) {
  if (Top(state) < 2) return 0;
  HVX_ID(id, 1);
  C2::HvxRect rect;
  // Accepts an HvxRect value or a table with the four fields; anything else leaves the rectangle
  // unchanged and raises no error.
  if (!RectAt(state, 2, rect)) return 0;
  e.SetObjectBoundingRectangle(id, rect);
  return 0;
}
// The id is not checked here, so what an unknown id gives is up to the engine. The script gets a
// rectangle of its own in any case.
template <C2::HvxRect (Engine::*Get)(std::uint32_t) const>
int EngGetRect(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  return PushRect(state, (e.*Get)(id));
}

// ---- CollisionLayer ----

using Layer = C2::CollisionLayer;
#define CLY(f) &TypedSlots<Layer, &f>

// Goes through the same list builder as the engine's GetStaticLineSegments, so both give handles
// with gapless keys.
int LayGetLineSegments(lua_State* state, Layer& l) { return PushStaticSegments(state, l); }
int LayGetCircles(lua_State* state, Layer& l) { return PushStaticCircles(state, l); }
// As with the engine's numbers, this is the slot bound and not the length of the list from
// GetLineSegments.
int LayGetLineSegmentsNumber(lua_State* state, Layer& l) { return PushNumber(state, l.GetLineSegmentsNumber()); }
int LayGetCirclesNumber(lua_State* state, Layer& l) { return PushNumber(state, l.GetCirclesNumber()); }

// ---- Dynamic primitives ----

template <class Owner, class Shape, C2::FlipVariant variant>
int VariantGet(lua_State* state, void* self) {
  // The void pointer stands for the ScriptSlots base and has to be cast back to that type first.
  // From there dynamic_cast finds the Owner, adjusting the address if needed, and gives null for a
  // handle of another class.
  auto* owner = dynamic_cast<Owner*>(static_cast<C2::ScriptSlots*>(self));
  if (!owner) return 0;
  // The script gets a copy, so circle.circleNoFlip:SetRadius(5) changes only that copy. To change
  // the engine's shape the script must assign the edited value back to the property. The name test
  // knows two shapes only, so a third one would need more than a new instantiation.
  return PushCopy(state, owner->GetVariant(variant), std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
}
template <class Owner, class Shape, C2::FlipVariant variant>
int VariantSet(lua_State* state, void* self) {
  auto* owner = dynamic_cast<Owner*>(static_cast<C2::ScriptSlots*>(self));
  // A property write carries the object, the key and the new value, in the order of Lua's
  // __newindex, so the value is at index 3. Methods find their first argument at 1.
  const Shape* shape = ShapeAt<Shape>(state, 3, std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
  // GetVariant gives a reference, and the assignment copies the script's shape into the engine's.
  // A value of another class is ignored without an error.
  if (owner && shape) owner->GetVariant(variant) = *shape;
  return 0;
}
// Shared by dynamic and static primitives, which only need a SetUserId method. The number is
// converted to 32 unsigned bits.
template <class Owner>
int SetUserId(lua_State* state, Owner& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  o.SetUserId(Lua::ToU32(value));
  return 0;
}
template <class Owner>
int GetUserId(lua_State* state, Owner& o) {
  return PushNumber(state, o.GetUserId());
}
// Hot spots are points and are read and written through methods, one pair for each flip variant,
// where circles and segments use properties.
template <C2::FlipVariant variant>
int HotSpotGet(lua_State* state, C2::DynamicCollisionHotSpot& h) {
  return PushPoint(state, h.GetPoint(variant));
}
template <C2::FlipVariant variant>
int HotSpotSet(lua_State* state, C2::DynamicCollisionHotSpot& h) {
  if (Top(state) < 1) return 0;
  h.SetPoint(variant, Lua::GetPoint2D(state, 1));
  return 0;
}

// ---- Static primitives ----

template <class Static, class Shape>
int StaticShapeGet(lua_State* state, void* self) {
  auto* owner = dynamic_cast<Static*>(static_cast<C2::ScriptSlots*>(self));
  // A static without a shape gives no result, so the script reads nil. This test has to come
  // before the shape is copied below.
  if (!owner || !owner->GetShape()) return 0;
  return PushCopy(state, *owner->GetShape(), std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
}
template <class Static, class Shape>
int StaticShapeSetAt(lua_State* state, Static& s, int index) {
  // Index is 3 when called for a property write and 1 when called as a method. A value of another
  // class leaves the present shape in place. The new copy is handed over to SetShape and must not
  // be deleted here.
  const Shape* shape = ShapeAt<Shape>(state, index, std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
  // The static keeps a shape of its own: the script's value stays the script's.
  if (shape) s.SetShape(new Shape(*shape));
  return 0;
}
template <class Static, class Shape>
int StaticShapeSet(lua_State* state, void* self) {
  auto* owner = dynamic_cast<Static*>(static_cast<C2::ScriptSlots*>(self));
  if (!owner) return 0;
  return StaticShapeSetAt<Static, Shape>(state, *owner, 3);
}
template <class Static, class Shape>
int StaticSetShape(lua_State* state, Static& s) {
  if (Top(state) < 1) return 0;
  // The method form of the property write above: both end in the same helper, so circle = c and
  // SetCircle(c) have the same effect.
  return StaticShapeSetAt<Static, Shape>(state, s, 1);
}
template <class Static, class Shape>
int StaticGetShape(lua_State* state, Static& s) {
  if (!s.GetShape()) return 0;
  return PushCopy(state, *s.GetShape(), std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
}
template <class Static>
int StaticSetZ(lua_State* state, Static& s) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  // Cut to eight bits like the z of dynamic objects, so 256 would be set as 0.
  s.SetZCollision(static_cast<std::uint8_t>(Lua::ToU32(z)));
  return 0;
}
template <class Static>
int StaticGetZ(lua_State* state, Static& s) {
  return PushNumber(state, s.GetZCollision());
}
template <class Static>
int StaticGetId(lua_State* state, Static& s) {
  return PushNumber(state, s.GetId());
}

#undef HVX_ID

}  // namespace

// ---- The tables ----------------------------------------------------------------------------

const Lua::ScriptClass& LineSegment2DClass() {
  // Built on the first call and kept until the program ends, so the reference stays valid for
  // whoever holds it. Scripts call methods by these strings, so changing one, Alligned included,
  // breaks the scripts that use it. The true at the end is what the classes copied into scripts
  // have in common.
  static const Lua::ScriptClass scriptClass{
      "LineSegment2D",
      {
          {"GetPointA", nullptr, SEG(SegGetPointA)},
          {"GetPointB", nullptr, SEG(SegGetPointB)},
          {"SetPointA", nullptr, SEG(SegSetPointA)},
          {"SetPointB", nullptr, SEG(SegSetPointB)},
          {"ClassifyToLineSegment", nullptr, SEG(SegClassifyToLineSegment)},
          {"Perpendicular", nullptr, SEG(SegPairTest<&Segment::Perpendicular>)},
          {"Parallel", nullptr, SEG(SegPairTest<&Segment::Parallel>)},
          {"Alligned", nullptr, SEG(SegPairTest<&Segment::Alligned>)},
          {"AngleBetween", nullptr, SEG(SegAngleBetween)},
          {"ClassifyToCircle", nullptr, SEG(SegClassifyToCircle)},
          {"Tangent", nullptr, SEG(SegTangent)},
          {"ClassifyToRay", nullptr, SEG(SegClassifyToRay)},
          {"ClassifyToLine", nullptr, SEG(SegClassifyToLine)},
      },
      true};
  return scriptClass;
}

const Lua::ScriptClass& Circle2DClass() {
  static const Lua::ScriptClass scriptClass{"Circle2D",
                                            {
                                                {"GetCenter", nullptr, CIR(CirGetCenter)},
                                                {"SetCenter", nullptr, CIR(CirSetCenter)},
                                                {"GetRadius", nullptr, CIR(CirGetRadius)},
                                                {"SetRadius", nullptr, CIR(CirSetRadius)},
                                                {"ClassifyToCircle", nullptr, CIR(CirClassifyToCircle)},
                                                {"ClassifyToLineSegment", nullptr, CIR(CirClassifyToLineSegment)},
                                            },
                                            true};
  return scriptClass;
}

const Lua::ScriptClass& Ray2DClass() {
  static const Lua::ScriptClass scriptClass{"Ray2D",
                                            {
                                                {"GetOrigin", nullptr, RAY(RayGetOrigin)},
                                                {"SetOrigin", nullptr, RAY(RaySetOrigin)},
                                                {"GetDirection", nullptr, RAY(RayGetDirection)},
                                                {"SetDirection", nullptr, RAY(RaySetDirection)},
                                                {"ClassifyToRay", nullptr, RAY(RayClassifyToRay)},
                                                {"Perpendicular", nullptr, RAY(RayPairTest<&Ray2D::Perpendicular>)},
                                                {"Parallel", nullptr, RAY(RayPairTest<&Ray2D::Parallel>)},
                                                {"AngleBetween", nullptr, RAY(RayAngleBetween)},
                                                {"ClassifyToCircle", nullptr, RAY(RayClassifyToCircle)},
                                                {"Tangent", nullptr, RAY(RayTangent)},
                                                {"ClassifyToLineSegment", nullptr, RAY(RayClassifyToLineSegment)},
                                                {"ClassifyToLine", nullptr, RAY(RayClassifyToLine)},
                                            },
                                            true};
  return scriptClass;
}

const Lua::ScriptClass& Line2DClass() {
  static const Lua::ScriptClass scriptClass{"Line2D",
                                            {
                                                {"GetPoint", nullptr, LIN(LineGetPoint)},
                                                {"SetPoint", nullptr, LIN(LineSetPoint)},
                                                {"GetDirection", nullptr, LIN(LineGetDirection)},
                                                {"SetDirection", nullptr, LIN(LineSetDirection)},
                                                {"ClassifyToLine", nullptr, LIN(LineClassifyToLine)},
                                                {"Perpendicular", nullptr, LIN(LinePairTest<&Line2D::Perpendicular>)},
                                                {"Parallel", nullptr, LIN(LinePairTest<&Line2D::Parallel>)},
                                                {"AngleBetween", nullptr, LIN(LineAngleBetween)},
                                                {"ClassifyToCircle", nullptr, LIN(LineClassifyToCircle)},
                                                {"Tangent", nullptr, LIN(LineTangent)},
                                                {"ClassifyToRay", nullptr, LIN(LineClassifyToRay)},
                                                {"ClassifyToLineSegment", nullptr, LIN(LineClassifyToLineSegment)},
                                            },
                                            true};
  return scriptClass;
}

const Lua::ScriptClass& HvxRectClass() {
  using R = C2::HvxRect;
  // The only copied class with properties in place of methods, so scripts write rect.left and not
  // a call. The empty braces stand for the method list and must stay, because the members are
  // filled by position.
  static const Lua::ScriptClass scriptClass{"HvxRect",
                                            {},
                                            true,
                                            false,
                                            {
                                                {"top", &RectGet<&R::top>, &RectSet<&R::top>},
                                                {"left", &RectGet<&R::left>, &RectSet<&R::left>},
                                                {"right", &RectGet<&R::right>, &RectSet<&R::right>},
                                                {"bottom", &RectGet<&R::bottom>, &RectSet<&R::bottom>},
                                            }};
  return scriptClass;
}

const Lua::ScriptClass& DynamicObjectClass() {
  // AddCollisionData and SetCollisionActor share DynActor and differ only in its template
  // argument. The flags at the end are the reverse of the copied shapes: false and then true goes
  // with classes whose scripts hold handles.
  static const Lua::ScriptClass scriptClass{
      "DynamicObject",
      {
          {"SetZCollision", nullptr, DYN(DynSetZCollision)},
          {"SetPosition", nullptr, DYN(DynPoint<&Dynamic::SetPosition>)},
          {"SetOldPosition", nullptr, DYN(DynPoint<&Dynamic::SetOldPosition>)},
          {"SetOrientation", nullptr, DYN(DynFloat<&Dynamic::SetOrientation>)},
          {"SetOldOrientation", nullptr, DYN(DynFloat<&Dynamic::SetOldOrientation>)},
          {"SetUpdateOnIdle", nullptr, DYN(DynFlag<&Dynamic::SetUpdateOnIdle>)},
          {"AddCollisionData", nullptr, DYN(DynActor<false>)},
          {"SetBoundingRectangle", nullptr, DYN(DynSetBoundingRectangle)},
          {"SetCollisionType", nullptr, DYN(DynFlag<&Dynamic::SetCollisionType>)},
          {"SetCanCollid", nullptr, DYN(DynSetCanCollid)},
          {"SetCollisionActor", nullptr, DYN(DynActor<true>)},
          {"SetCurrentCollisionFrame", nullptr, DYN(DynSetCurrentCollisionFrame)},
          {"SetCollisionThickness", nullptr, DYN(DynFloat<&Dynamic::SetCollisionThickness>)},
          {"SetBoundingRectangleCheckingTileMap", nullptr, DYN(DynFlag<&Dynamic::SetBoundingRectangleCheckingTileMap>)},
          {"GetCurrentHotSpot", nullptr, DYN(DynGetCurrentHotSpot)},
          {"GetBoundingRectangle", nullptr, DYN(DynGetBoundingRectangle)},
          {"GetBoundingRectangleCheckingTileMap", nullptr, DYN(DynGetBoundingRectangleCheckingTileMap)},
          {"GetCanCollid", nullptr, DYN(DynGetCanCollid)},
          {"GetCircles", nullptr, DYN(DynGetCircles)},
          {"GetLineSegments", nullptr, DYN(DynGetLineSegments)},
          {"GetHotSpots", nullptr, DYN(DynGetHotSpots)},
          {"GetCurrentBoundingRectangle", nullptr, DYN(DynGetCurrentBoundingRectangle)},
          {"GetCurrentCircles", nullptr, DYN(DynGetCurrentCircles)},
          {"GetCurrentLineSegments", nullptr, DYN(DynGetCurrentLineSegments)},
          {"GetCurrentHotSpots", nullptr, DYN(DynGetCurrentHotSpots)},
      },
      false,
      true};
  return scriptClass;
}

const Lua::ScriptClass& CollisionEngineClass() {
  // Entries whose template has two arguments are wrapped in a second pair of parentheses; without
  // them the preprocessor would split ENG's argument at the comma. Many entries repeat a method of
  // DynamicObject for scripts that have only an id.
  static const Lua::ScriptClass scriptClass{
      "CollisionEngine",
      {
          {"SetMaximumInterpolationValue", nullptr, ENG(EngSetMaximumInterpolationValue)},
          {"GetMaximumInterpolationValue", nullptr, ENG(EngGetMaximumInterpolationValue)},
          {"ObjectInCollision", nullptr, ENG(EngObjectInCollision)},
          {"SetObjectZCollision", nullptr, ENG(EngSetObjectZCollision)},
          {"GetObjectZCollision", nullptr, ENG(EngGetObjectZCollision)},
          {"SetDynamicObjectCanCollid", nullptr, ENG(EngSetDynamicObjectCanCollid)},
          {"GetDynamicObjectCanCollid", nullptr, ENG(EngGetDynamicObjectCanCollid)},
          {"SetDynamicObjectCollisionType", nullptr, ENG((EngSetDynamicFlag<&Dynamic::SetCollisionType, false>))},
          {"GetDynamicObjectCollisionType", nullptr, ENG(EngGetDynamicFlag<&Dynamic::GetCollisionType>)},
          {"SetDynamicObjectUpdateOnIdle", nullptr, ENG((EngSetDynamicFlag<&Dynamic::SetUpdateOnIdle, true>))},
          {"GetDynamicObjectUpdateOnIdle", nullptr, ENG(EngGetDynamicFlag<&Dynamic::GetUpdateOnIdle>)},
          {"SetDynamicObjectCollisionThickness", nullptr, ENG(EngSetDynamicObjectCollisionThickness)},
          {"GetDynamicObjectCollisionThickness", nullptr, ENG(EngGetDynamicObjectCollisionThickness)},
          {"SetDynamicObjectBoundingRectangleCheckingTileMap", nullptr,
           ENG((EngSetDynamicFlag<&Dynamic::SetBoundingRectangleCheckingTileMap, false>))},
          {"GetDynamicObjectBoundingRectangleCheckingTileMap", nullptr,
           ENG(EngGetDynamicFlag<&Dynamic::GetBoundingRectangleCheckingTileMap>)},
          {"GetStaticLineSegments", nullptr, ENG(EngStatics<&PushStaticSegments>)},
          {"GetStaticCircles", nullptr, ENG(EngStatics<&PushStaticCircles>)},
          {"GetStaticLineSegmentsNumber", nullptr, ENG(EngStaticsNumber<&C2::CollisionLayer::GetLineSegmentsNumber>)},
          {"GetStaticCirclesNumber", nullptr, ENG(EngStaticsNumber<&C2::CollisionLayer::GetCirclesNumber>)},
          {"GetDynamicObjectLineSegments", nullptr, ENG(EngDynamicList<&DynGetLineSegments>)},
          {"GetDynamicObjectCircles", nullptr, ENG(EngDynamicList<&DynGetCircles>)},
          {"GetDynamicObjectHotSpots", nullptr, ENG(EngDynamicList<&DynGetHotSpots>)},
          {"GetCurrentDynamicObjectLineSegments", nullptr, ENG(EngDynamicList<&DynGetCurrentLineSegments>)},
          {"GetCurrentDynamicObjectCircles", nullptr, ENG(EngDynamicList<&DynGetCurrentCircles>)},
          {"GetCurrentDynamicObjectHotSpots", nullptr, ENG(EngDynamicList<&DynGetCurrentHotSpots>)},
          {"SetObjectBoundingRectangle", nullptr, ENG(EngSetObjectBoundingRectangle)},
          {"GetObjectBoundingRectangle", nullptr, ENG(EngGetRect<&Engine::GetObjectBoundingRectangle>)},
          {"GetCurrentObjectBoundingRectangle", nullptr, ENG(EngGetRect<&Engine::GetCurrentObjectBoundingRectangle>)},
      },
      false,
      true};
  return scriptClass;
}

const Lua::ScriptClass& CollisionLayerClass() {
  static const Lua::ScriptClass scriptClass{"CollisionLayer",
                                            {
                                                {"GetLineSegments", nullptr, CLY(LayGetLineSegments)},
                                                {"GetCircles", nullptr, CLY(LayGetCircles)},
                                                {"GetLineSegmentsNumber", nullptr, CLY(LayGetLineSegmentsNumber)},
                                                {"GetCirclesNumber", nullptr, CLY(LayGetCirclesNumber)},
                                            },
                                            false,
                                            true};
  return scriptClass;
}

namespace {

template <class Owner, class Shape>
Lua::ScriptClass DynamicShapeClass(const char* name, const char* prefix) {
  // The property records take their names as C strings, so the strings are static and outlive this
  // call. There is one set for each pair of Owner and Shape. Calling the same instantiation twice
  // would reassign strings that the first class may still point to, so its callers keep the result
  // in a static of their own.
  static std::string names[4];
  const char* suffixes[] = {"NoFlip", "HVFlip", "HFlip", "VFlip"};
  // The prefix circle gives circleNoFlip, circleHVFlip, circleHFlip and circleVFlip. The order of
  // the suffixes must match the order of the variants in the records below, because they are
  // paired by position.
  for (int i = 0; i < 4; ++i) names[i] = std::string(prefix) + suffixes[i];
  return Lua::ScriptClass{
      name,
      {
          {"SetUserId", nullptr, &TypedSlots<Owner, &SetUserId<Owner>>},
          {"GetUserId", nullptr, &TypedSlots<Owner, &GetUserId<Owner>>},
      },
      false,
      true,
      {
          {names[0].c_str(), &VariantGet<Owner, Shape, C2::kNoFlip>, &VariantSet<Owner, Shape, C2::kNoFlip>},
          {names[1].c_str(), &VariantGet<Owner, Shape, C2::kHVFlip>, &VariantSet<Owner, Shape, C2::kHVFlip>},
          {names[2].c_str(), &VariantGet<Owner, Shape, C2::kHFlip>, &VariantSet<Owner, Shape, C2::kHFlip>},
          {names[3].c_str(), &VariantGet<Owner, Shape, C2::kVFlip>, &VariantSet<Owner, Shape, C2::kVFlip>},
      }};
}

// Both static shapes get the same seven methods; only the names of the shape accessors differ. The
// names are passed on as pointers, so callers have to give strings that last, such as literals.
template <class Static, class Shape>
Lua::ScriptClass StaticClass(const char* name, const char* property, const char* setter, const char* getter) {
  return Lua::ScriptClass{name,
                          {
                              {"SetZCollision", nullptr, &TypedSlots<Static, &StaticSetZ<Static>>},
                              {setter, nullptr, &TypedSlots<Static, &StaticSetShape<Static, Shape>>},
                              {getter, nullptr, &TypedSlots<Static, &StaticGetShape<Static, Shape>>},
                              {"GetId", nullptr, &TypedSlots<Static, &StaticGetId<Static>>},
                              {"SetUserId", nullptr, &TypedSlots<Static, &SetUserId<Static>>},
                              {"GetUserId", nullptr, &TypedSlots<Static, &GetUserId<Static>>},
                              {"GetZ_Collision", nullptr, &TypedSlots<Static, &StaticGetZ<Static>>},
                          },
                          false,
                          true,
                          {{property, &StaticShapeGet<Static, Shape>, &StaticShapeSet<Static, Shape>}}};
}

}  // namespace

const Lua::ScriptClass& DynamicCollisionCircleClass() {
  // The result is kept in a static, so the builder runs once for circles and its name strings are
  // filled once.
  static const Lua::ScriptClass scriptClass =
      DynamicShapeClass<C2::DynamicCollisionCircle, Circle2D>("DynamicCollisionCircle", "circle");
  return scriptClass;
}

const Lua::ScriptClass& DynamicCollisionLineSegmentClass() {
  static const Lua::ScriptClass scriptClass =
      DynamicShapeClass<C2::DynamicCollisionLineSegment, Segment>("DynamicCollisionLineSegment", "lineSegment");
  return scriptClass;
}

const Lua::ScriptClass& DynamicCollisionHotSpotClass() {
  using H = C2::DynamicCollisionHotSpot;
  // Written out by hand because hot spots have no shape class of their own: each flip variant has
  // a getter and a setter instead of a property.
  static const Lua::ScriptClass scriptClass{"DynamicCollisionHotSpot",
                                            {
                                                {"GetHotSpotNoFlip", nullptr, &TypedSlots<H, &HotSpotGet<C2::kNoFlip>>},
                                                {"GetHotSpotHVFlip", nullptr, &TypedSlots<H, &HotSpotGet<C2::kHVFlip>>},
                                                {"GetHotSpotHFlip", nullptr, &TypedSlots<H, &HotSpotGet<C2::kHFlip>>},
                                                {"GetHotSpotVFlip", nullptr, &TypedSlots<H, &HotSpotGet<C2::kVFlip>>},
                                                {"SetHotSpotNoFlip", nullptr, &TypedSlots<H, &HotSpotSet<C2::kNoFlip>>},
                                                {"SetHotSpotHVFlip", nullptr, &TypedSlots<H, &HotSpotSet<C2::kHVFlip>>},
                                                {"SetHotSpotHFlip", nullptr, &TypedSlots<H, &HotSpotSet<C2::kHFlip>>},
                                                {"SetHotSpotVFlip", nullptr, &TypedSlots<H, &HotSpotSet<C2::kVFlip>>},
                                            },
                                            false,
                                            true};
  return scriptClass;
}

const Lua::ScriptClass& StaticCollisionCircleClass() {
  static const Lua::ScriptClass scriptClass =
      StaticClass<C2::StaticCollisionCircle, Circle2D>("StaticCollisionCircle", "circle", "SetCircle", "GetCircle");
  return scriptClass;
}

const Lua::ScriptClass& StaticCollisionLineSegmentClass() {
  // The property lineSegment and the two methods reach the same shape of the static, and each read
  // gives a fresh copy.
  static const Lua::ScriptClass scriptClass = StaticClass<C2::StaticCollisionLineSegment, Segment>(
      "StaticCollisionLineSegment", "lineSegment", "SetLineSegment", "GetLineSegment");
  return scriptClass;
}

// Actors have no methods of their own: scripts hand them to dynamic objects.
const Lua::ScriptClass& CollisionActorClass() {
  static const Lua::ScriptClass scriptClass{"CollisionActor", {}, false, true};
  return scriptClass;
}

// Finds the script class from the actual type of the object, for callers that hold only the base
// pointer. Null becomes nil, so one value is pushed for it as well.
int PushCollisionObject(lua_State* state, C2::ScriptSlots* object) {
  if (!object) {
    lua_pushnil(state);
    return 1;
  }
  // Kept when no test below matches, so an object of an unlisted type still gets a handle under
  // this general name.
  const char* name = "CollisionObject";
  // The first match wins, so a class derived from another one in this chain has to be tested
  // before its base. The names must be spelled as in the class tables above, or the handle would
  // not be tied to its methods.
  if (dynamic_cast<Dynamic*>(object)) {
    name = "DynamicObject";
  } else if (dynamic_cast<Engine*>(object)) {
    name = "CollisionEngine";
  } else if (dynamic_cast<Layer*>(object)) {
    name = "CollisionLayer";
  } else if (dynamic_cast<C2::DynamicCollisionCircle*>(object)) {
    name = "DynamicCollisionCircle";
  } else if (dynamic_cast<C2::DynamicCollisionLineSegment*>(object)) {
    name = "DynamicCollisionLineSegment";
  } else if (dynamic_cast<C2::DynamicCollisionHotSpot*>(object)) {
    name = "DynamicCollisionHotSpot";
  } else if (dynamic_cast<C2::StaticCollisionCircle*>(object)) {
    name = "StaticCollisionCircle";
  } else if (dynamic_cast<C2::StaticCollisionLineSegment*>(object)) {
    name = "StaticCollisionLineSegment";
  } else if (dynamic_cast<C2::CollisionActor*>(object)) {
    name = "CollisionActor";
  } else if (dynamic_cast<C2::TileMap*>(object)) {
    name = "CollisionTileMap";
  }
  return Lua::PushSlots(state, object, name);
}

void AddCollisionScriptClasses() {
  // Calling each function here builds its table. A new script class needs its own entry in this
  // list; defining the table alone does not make it known to scripts. The pointers passed on stay
  // valid because the tables are static.
  for (const Lua::ScriptClass* scriptClass :
       {&LineSegment2DClass(), &Circle2DClass(), &Ray2DClass(), &Line2DClass(), &HvxRectClass(), &DynamicObjectClass(),
        &CollisionEngineClass(), &CollisionLayerClass(), &DynamicCollisionCircleClass(),
        &DynamicCollisionLineSegmentClass(), &DynamicCollisionHotSpotClass(), &StaticCollisionCircleClass(),
        &StaticCollisionLineSegmentClass(), &CollisionActorClass()}) {
    Lua::AddScriptClass(scriptClass);
  }
}

}  // namespace Halvex::ScriptTables

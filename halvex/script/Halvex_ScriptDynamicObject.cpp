// The script table of the dynamic collision object (a handle that dies with it).

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"

namespace Halvex::ScriptTables {

using Dynamic = C2::DynamicObject;

namespace {
namespace dynamic_object_local {

// ---- DynamicObject ----

#define DYN(f) &TypedSlots<Dynamic, &f>

// The setter is an auto template argument, so its parameter may have any type that the result of
// GetPoint2D converts to.
template <auto Set>
int DynPoint(lua_State* state, Dynamic& o) {
  // Anything but a table is ignored without an error, so the object keeps its position.
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  (o.*Set)(Lua::GetPoint2D(state, 1));
  return 0;
}
// The setter is fixed at compile time; orientation, old orientation and thickness share this body
// and its narrowing to float.
template <void (Dynamic::*Set)(float)>
int DynFloat(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  (o.*Set)(Lua::ToF32(value));
  return 0;
}
// The setters take a byte, so the script's flag is turned into exactly 1 or 0 and no other value
// reaches them.
template <void (Dynamic::*Set)(std::uint8_t)>
int DynFlag(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  (o.*Set)(FlagAt(state, 1) ? 1 : 0);
  return 0;
}
int DynSetZCollision(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  // The z value keeps only its low 8 bits, so 256 would be stored as 0.
  o.SetZCollision(static_cast<std::uint8_t>(Lua::ToU32(z)));
  return 0;
}
// The actor and its frame: a frame the actor does not have leaves the
// object without a frame (it then sits out the passes).
template <bool replace>
int DynActor(lua_State* state, Dynamic& o) {
  // Replacing the actor needs all three arguments. Adding collision data needs only the actor, and
  // an animation or frame left out stays 0.
  const int needed = replace ? 3 : 1;
  if (Top(state) < needed) return 0;
  auto* actor = Lua::ToSlotsAs<C2::CollisionActor>(state, 1);
  // A first argument that is no collision actor ends the call before the object is touched.
  if (!actor) return 0;
  double animation = 0, frame = 0;
  // An optional argument may be absent, but one that is present must be a number. Both numbers are
  // read before the object is changed, so an argument error leaves it as it was.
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
  // Only a value of the script class HvxRect gets through. The engine's SetObjectBoundingRectangle
  // does not ask for the class and relies on RectAt alone.
  if (!Lua::ToValue(state, 1, "HvxRect") || !RectAt(state, 1, rect)) return 0;
  C2::CollisionFrame* frame = o.GetCurrentCollisionFrame();
  // The rectangle is written to the object's current collision frame, so without a frame the call
  // has no effect. The second argument counts as true when it is left out.
  if (frame) frame->SetBoundingRectangle(rect, Top(state) >= 2 ? FlagAt(state, 2) : true);
  return 0;
}
int DynSetCanCollid(lua_State* state, Dynamic& o) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(z, 1);
  // The flag belongs to one z value, given first and cut to 8 bits; the flags of other z values
  // have to be set by calls of their own.
  o.SetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z)), FlagAt(state, 2) ? 1 : 0);
  return 0;
}
// All four arguments are required: animation and frame as numbers, then two flags passed on as 1
// or 0.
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
  // The index is cut to 8 bits before the lookup, so 256 would ask for hot spot 0.
  return PushPoint(state, o.GetCurrentHotSpot(static_cast<std::uint8_t>(Lua::ToU32(index))));
}
// Reads the stored local rectangle directly, while GetCurrentBoundingRectangle below has the
// object supply its current one.
int DynGetBoundingRectangle(lua_State* state, Dynamic& o) { return PushRect(state, o.localBoundingRectangle); }
int DynGetCurrentBoundingRectangle(lua_State* state, Dynamic& o) {
  C2::HvxRect rect;
  // The object fills the rectangle through the parameter, so a local one is needed to carry it to
  // PushRect.
  o.GetCurrentBoundingRectangle(rect);
  return PushRect(state, rect);
}
int DynGetBoundingRectangleCheckingTileMap(lua_State* state, Dynamic& o) {
  return PushBool(state, o.GetBoundingRectangleCheckingTileMap() != 0);
}
// The question is asked for one z value and needs it as an argument; without one the script gets
// no result, not false.
int DynGetCanCollid(lua_State* state, Dynamic& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  return PushBool(state, o.GetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z))) != 0);
}

}  // namespace dynamic_object_local
}  // namespace

// This function and the five after it stand outside the unnamed namespace because the engine's
// script table uses them as well, for objects found by id. The first three push handles to the
// object's own primitives, the last three push its current shapes as lists.
int DynGetCircles(lua_State* state, Dynamic& o) {
  return PushShapeHandles(state, o.GetCircles(), "DynamicCollisionCircle");
}
// The name must be the one that the element's script class is declared with, as it goes along with
// the handles.
int DynGetLineSegments(lua_State* state, Dynamic& o) {
  return PushShapeHandles(state, o.GetLineSegments(), "DynamicCollisionLineSegment");
}
int DynGetHotSpots(lua_State* state, Dynamic& o) {
  return PushShapeHandles(state, o.GetHotSpots(), "DynamicCollisionHotSpot");
}
// The current shapes go out as plain circles and not as DynamicCollisionCircle handles, so a
// script finds no user id on them.
int DynGetCurrentCircles(lua_State* state, Dynamic& o) { return PushCircleList(state, o.GetCurrentCircles()); }
int DynGetCurrentLineSegments(lua_State* state, Dynamic& o) {
  return PushSegmentList(state, o.GetCurrentLineSegments());
}
int DynGetCurrentHotSpots(lua_State* state, Dynamic& o) { return PushPointList(state, o.GetCurrentHotSpots()); }

const Lua::ScriptClass& DynamicObjectClass() {
  using namespace dynamic_object_local;
  // Setters with a common argument pattern share the templates above; an entry with a body of its
  // own has a different set of arguments or an extra check. The description is built on the first
  // call and then reused.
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

#undef DYN

}  // namespace Halvex::ScriptTables

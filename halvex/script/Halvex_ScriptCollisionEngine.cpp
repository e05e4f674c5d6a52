// The script table of the collision engine (a handle).

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"

namespace Halvex::ScriptTables {

using Dynamic = C2::DynamicObject;

namespace {
namespace collision_engine_local {

// ---- CollisionEngine ----

using Engine = C2::CollisionEngine;
// Names the TypedSlots instantiation that adapts a typed handler to the table's function slot. A
// handler whose template arguments contain a comma needs a second pair of parentheses, as in
// ENG((EngSetDynamicFlag<&Dynamic::SetUpdateOnIdle, true>)), because the preprocessor would
// otherwise count two macro arguments.
#define ENG(f) &TypedSlots<Engine, &f>

// The dynamic object an id names in this engine, or null (another kind, a
// code equal to a base, a slot that is empty).
Dynamic* DynamicOf(const Engine& engine, std::uint32_t id) {
  // The lookup covers every kind of object the engine knows, so a hit alone does not say that the
  // object is dynamic.
  C2::MainCollisionObject* object = engine.GetCollisionObject(id);
  // This kind check is the only thing that justifies the static_cast below; the cast itself
  // verifies nothing.
  if (!object || object->GetKind() != C2::kKindDynamicObject) return nullptr;
  return static_cast<Dynamic*>(object);
}

// Ids reach the engine from Lua numbers: the value is read as a double and then brought to 32
// bits. On failure id keeps its old value and the caller has to stop.
bool IdAt(lua_State* state, int i, std::uint32_t& id) {
  double value = 0;
  if (!NumberAt(state, i, value)) return false;
  id = Lua::ToU32(value);
  return true;
}

// Declares var and returns from the enclosing handler when the argument is not a number. It
// expands to two statements and uses the name state, so it belongs at block level in a function
// returning int, never as the body of an unbraced if.
#define HVX_ID(var, i) \
  std::uint32_t var = 0; \
  if (!IdAt(state, i, var)) return Lua::kArgumentError

// The value lives in the C2 namespace and not in the engine, so setting it through one engine
// handle changes it for all of them.
int EngSetMaximumInterpolationValue(lua_State* state, Engine& e) {
  (void)e;
  // Too few arguments end the call quietly with no result, while an argument of the wrong type
  // gives kArgumentError. The other handlers here that take arguments keep the same distinction.
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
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
// The script receives whatever the engine returns for the change. The z value is cut to its low 8
// bits on the way, so 257 would arrive as 1.
int EngSetObjectZCollision(lua_State* state, Engine& e) {
  if (Top(state) < 2) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(z, 2);
  return PushNumber(state, e.SetObjectZCollision(id, static_cast<std::uint8_t>(Lua::ToU32(z))));
}
// The answer is decoded from the id alone and the engine is not asked, so an id that names no
// object still yields a number.
int EngGetObjectZCollision(lua_State* state, Engine& e) {
  (void)e;
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  // Bits 16 to 23 of the id hold the z value: 0x00050003 shifted right by 16 is 5, and the mask
  // drops the bits above those eight.
  return PushNumber(state, (id >> 16) & 0xFFu);
}
int EngSetDynamicObjectCanCollid(lua_State* state, Engine& e) {
  if (Top(state) < 3) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(z, 2);
  // An id that names no dynamic object is ignored without an error.
  if (Dynamic* o = DynamicOf(e, id)) o->SetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z)), FlagAt(state, 3) ? 1 : 0);
  return 0;
}
int EngGetDynamicObjectCanCollid(lua_State* state, Engine& e) {
  if (Top(state) < 2) return 0;
  HVX_ID(id, 1);
  HVX_NUMBER(z, 2);
  Dynamic* o = DynamicOf(e, id);
  // The null test comes first, so an id without a dynamic object reads as false and cannot be told
  // from a cleared flag.
  return PushBool(state, o && o->GetCanCollid(static_cast<std::uint8_t>(Lua::ToU32(z))) != 0);
}
// One body for the boolean setters of the dynamic object, with the setter chosen at compile time.
// When optional is true the flag argument may be left out, and leaving it out clears the flag;
// when it is false such a call does nothing.
template <void (Dynamic::*Set)(std::uint8_t), bool optional>
int EngSetDynamicFlag(lua_State* state, Engine& e) {
  if (Top(state) < (optional ? 1 : 2)) return 0;
  HVX_ID(id, 1);
  // The count is tested again because the optional form gets here with the id alone. Set then
  // receives 0.
  if (Dynamic* o = DynamicOf(e, id)) (o->*Set)(Top(state) >= 2 && FlagAt(state, 2) ? 1 : 0);
  return 0;
}
// Counterpart of EngSetDynamicFlag: any nonzero byte becomes true, and a missing object becomes
// false.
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
  // A missing object reports a thickness of 0.
  return PushNumber(state, o ? o->GetCollisionThickness() : 0.0f);
}
// There are two ways to get null. With ok false the index was not a number; with ok true the
// engine has no such layer. Callers must look at ok first, because only the former is an argument
// error.
C2::CollisionLayer* LayerAt(lua_State* state, Engine& e, bool& ok) {
  double index = 0;
  ok = NumberAt(state, 1, index);
  return ok ? e.GetLayer(Lua::ToU32(index)) : nullptr;
}
// Push is the same function that the layer's own script table uses, so a list fetched by layer
// index is built exactly like one fetched from a layer handle.
template <int (*Push)(lua_State*, const C2::CollisionLayer&)>
int EngStatics(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  bool ok = false;
  C2::CollisionLayer* layer = LayerAt(state, e, ok);
  if (!ok) return Lua::kArgumentError;
  // A missing layer gives no result at all, not an empty table, whereas EngStaticsNumber answers 0
  // for it.
  if (!layer) return 0;
  return Push(state, *layer);
}
template <std::uint32_t (C2::CollisionLayer::*Count)() const>
int EngStaticsNumber(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  bool ok = false;
  C2::CollisionLayer* layer = LayerAt(state, e, ok);
  if (!ok) return Lua::kArgumentError;
  return PushNumber(state, layer ? (layer->*Count)() : 0u);
}
// Resolves the id and hands over to a DynGet function, which the DynamicObject script table also
// exposes. A change to one of those functions therefore shows in both tables.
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
  // A value that cannot be read as a rectangle ends the call with the object's rectangle untouched
  // and no argument error.
  if (!RectAt(state, 2, rect)) return 0;
  e.SetObjectBoundingRectangle(id, rect);
  return 0;
}
// The id goes straight to the engine without DynamicOf, so objects of other kinds are not filtered
// out and the engine decides what an unknown id yields.
template <C2::HvxRect (C2::CollisionEngine::*Get)(std::uint32_t) const>
int EngGetRect(lua_State* state, Engine& e) {
  if (Top(state) < 1) return 0;
  HVX_ID(id, 1);
  return PushRect(state, (e.*Get)(id));
}

#undef HVX_ID

}  // namespace collision_engine_local
}  // namespace

const Lua::ScriptClass& CollisionEngineClass() {
  using namespace collision_engine_local;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid and later calls give the same object.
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

#undef ENG

}  // namespace Halvex::ScriptTables

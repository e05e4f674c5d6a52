// The script tables of the dynamic and static collision primitives
// (circles, line segments, hot spots): handles that die with their object.

#include <string>

#include "collision2d/Collision_DynamicPrimitives.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

namespace Halvex::ScriptTables {

using Segment = LineSegment2D;

namespace {
namespace collision_primitives_local {

// ---- Dynamic primitives ----

template <class Owner, class Shape, C2::FlipVariant variant>
int VariantGet(lua_State* state, void* self) {
  // The void pointer has to go back to ScriptSlots, the type it is taken to hold, before anything
  // else. Only from there can dynamic_cast adjust the address and reject an object of another
  // class by giving null.
  auto* owner = dynamic_cast<Owner*>(static_cast<C2::ScriptSlots*>(self));
  if (!owner) return 0;
  // The class name follows from Shape at compile time: Circle2D is tested for, and any other Shape
  // is announced as a LineSegment2D. A third shape type would need this choice extended wherever
  // it appears.
  return PushCopy(state, owner->GetVariant(variant), std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
}
template <class Owner, class Shape, C2::FlipVariant variant>
int VariantSet(lua_State* state, void* self) {
  auto* owner = dynamic_cast<Owner*>(static_cast<C2::ScriptSlots*>(self));
  // A property assignment finds its value at index 3, after the object and the key, as Lua's
  // __newindex passes them. Method calls in these tables read their first argument at index 1
  // instead.
  const Shape* shape = ShapeAt<Shape>(state, 3, std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
  // GetVariant gives a reference, so this assignment overwrites the shape inside the owner. A
  // value of the wrong type, or a foreign owner, leaves everything as it was and raises no error.
  if (owner && shape) owner->GetVariant(variant) = *shape;
  return 0;
}
// Shared by the dynamic circles and segments and by both static classes; Owner needs only
// SetUserId and GetUserId.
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
// The variant is a template argument because the table stores plain function pointers, which
// cannot carry one. Each flip therefore has its own instantiation.
template <C2::FlipVariant variant>
int HotSpotGet(lua_State* state, C2::DynamicCollisionHotSpot& h) {
  return PushPoint(state, h.GetPoint(variant));
}
template <C2::FlipVariant variant>
int HotSpotSet(lua_State* state, C2::DynamicCollisionHotSpot& h) {
  if (Top(state) < 1) return 0;
  // The point is stored for this one variant; the other three are not derived from it and have to
  // be set separately.
  h.SetPoint(variant, Lua::GetPoint2D(state, 1));
  return 0;
}

// ---- Static primitives ----

template <class Static, class Shape>
int StaticShapeGet(lua_State* state, void* self) {
  auto* owner = dynamic_cast<Static*>(static_cast<C2::ScriptSlots*>(self));
  // A static can be without a shape. The property then gives no value, and the pointer is not
  // dereferenced.
  if (!owner || !owner->GetShape()) return 0;
  return PushCopy(state, *owner->GetShape(), std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
}
// The common end of both ways to replace a shape: the property assignment passes index 3, the
// setter method index 1. A value that is not of the expected shape class leaves the present shape
// in place.
template <class Static, class Shape>
int StaticShapeSetAt(lua_State* state, Static& s, int index) {
  const Shape* shape = ShapeAt<Shape>(state, index, std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
  // The static keeps a shape of its own: the script's value stays the script's.
  if (shape) s.SetShape(new Shape(*shape));
  return 0;
}
template <class Static, class Shape>
int StaticShapeSet(lua_State* state, void* self) {
  auto* owner = dynamic_cast<Static*>(static_cast<C2::ScriptSlots*>(self));
  if (!owner) return 0;
  // The count of arguments needs no check here, since an assignment brings its value along.
  return StaticShapeSetAt<Static, Shape>(state, *owner, 3);
}
template <class Static, class Shape>
int StaticSetShape(lua_State* state, Static& s) {
  if (Top(state) < 1) return 0;
  return StaticShapeSetAt<Static, Shape>(state, s, 1);
}
// Gives the same result as reading the property, but on an owner that the adapter has already
// resolved, so no cast is needed.
template <class Static, class Shape>
int StaticGetShape(lua_State* state, Static& s) {
  if (!s.GetShape()) return 0;
  return PushCopy(state, *s.GetShape(), std::is_same_v<Shape, Circle2D> ? "Circle2D" : "LineSegment2D");
}
template <class Static>
int StaticSetZ(lua_State* state, Static& s) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(z, 1);
  // Only the low 8 bits are kept: 256 would become 0.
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

// Describes a dynamic primitive with four properties, one for each flip variant, whose names are
// made by joining the prefix and a suffix: "circle" gives circleNoFlip, circleHVFlip, circleHFlip
// and circleVFlip.
template <class Owner, class Shape>
Lua::ScriptClass DynamicShapeClass(const char* name, const char* prefix) {
  // The entries below take c_str() pointers into these strings, so the strings must outlive the
  // function. There is one set for each Owner and Shape pair; a second call for the same pair with
  // another prefix would rewrite the names under the first description.
  static std::string names[4];
  // The order matters: position i here must agree with the variant used beside names[i] below, so
  // HVFlip comes second and pairs with kHVFlip.
  const char* suffixes[] = {"NoFlip", "HVFlip", "HFlip", "VFlip"};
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

// Describes a static primitive. The shape is reachable both as a property and through a setter and
// getter pair, and all three names come from the caller as string literals, which live as long as
// the program.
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

}  // namespace collision_primitives_local
}  // namespace

const Lua::ScriptClass& DynamicCollisionCircleClass() {
  using namespace collision_primitives_local;
  // The builder runs once, under the initialisation guard of the local static, which also keeps
  // its shared name strings from being rewritten.
  static const Lua::ScriptClass scriptClass =
      DynamicShapeClass<C2::DynamicCollisionCircle, Circle2D>("DynamicCollisionCircle", "circle");
  return scriptClass;
}

const Lua::ScriptClass& DynamicCollisionLineSegmentClass() {
  using namespace collision_primitives_local;
  // A different Owner and Shape pair from the circle's, so this instantiation has its own name
  // strings and the two descriptions do not disturb each other.
  static const Lua::ScriptClass scriptClass =
      DynamicShapeClass<C2::DynamicCollisionLineSegment, Segment>("DynamicCollisionLineSegment", "lineSegment");
  return scriptClass;
}

const Lua::ScriptClass& DynamicCollisionHotSpotClass() {
  using namespace collision_primitives_local;
  using H = C2::DynamicCollisionHotSpot;
  // Unlike circles and segments, hot spots offer their variants as methods and not as properties,
  // so their points are read from argument 1.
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
  using namespace collision_primitives_local;
  // The name must stay equal to the one PushStaticCircles passes along with its handles.
  static const Lua::ScriptClass scriptClass =
      StaticClass<C2::StaticCollisionCircle, Circle2D>("StaticCollisionCircle", "circle", "SetCircle", "GetCircle");
  return scriptClass;
}

const Lua::ScriptClass& StaticCollisionLineSegmentClass() {
  using namespace collision_primitives_local;
  // The name must stay equal to the one PushStaticSegments passes along with its handles.
  static const Lua::ScriptClass scriptClass = StaticClass<C2::StaticCollisionLineSegment, Segment>(
      "StaticCollisionLineSegment", "lineSegment", "SetLineSegment", "GetLineSegment");
  return scriptClass;
}

}  // namespace Halvex::ScriptTables

#pragma once
// The idioms the collision table files share: shapes and rectangles pushed
// as values the script owns, rectangle arguments, and lists of values and
// of handles.

#include <algorithm>
#include <memory>
#include <vector>

#include "collision2d/Collision_HvxRect.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

namespace Collision2D {
class CollisionLayer;
class DynamicObject;
}

namespace Halvex::ScriptTables {

// The names every collision table file uses.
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

// The shape value at argument i, or null.
template <class T>
T* ShapeAt(lua_State* state, int i, const char* name) {
  return static_cast<T*>(Lua::ToValue(state, i, name));
}

template <class T>
int PushCopy(lua_State* state, const T& value, const char* name) {
  Lua::PushValueCopy(state, value, name);
  return 1;
}
inline int PushSegment(lua_State* state, const Math::LineSegment2D& s) { return PushCopy(state, s, "LineSegment2D"); }
inline int PushCircle(lua_State* state, const Math::Circle2D& c) { return PushCopy(state, c, "Circle2D"); }
inline int PushRay(lua_State* state, const Math::Ray2D& r) { return PushCopy(state, r, "Ray2D"); }
inline int PushRect(lua_State* state, const Collision2D::HvxRect& r) {
  Collision2D::HvxRect copy;
  copy.top = r.top;
  copy.left = r.left;
  copy.right = r.right;
  copy.bottom = r.bottom;
  return PushCopy(state, copy, "HvxRect");
}

// A rectangle argument: an HvxRect value, or a table with the four fields.
inline bool RectAt(lua_State* state, int i, Collision2D::HvxRect& out) {
  if (const auto* rect = static_cast<const Collision2D::HvxRect*>(Lua::ToValue(state, i, "HvxRect"))) {
    out.top = rect->top;
    out.left = rect->left;
    out.right = rect->right;
    out.bottom = rect->bottom;
    return true;
  }
  if (!lua_istable(state, i)) return false;
  float* fields[] = {&out.top, &out.left, &out.right, &out.bottom};
  const char* names[] = {"top", "left", "right", "bottom"};
  for (int f = 0; f < 4; ++f) {
    lua_getfield(state, i, names[f]);
    *fields[f] = Lua::ToF32(lua_tonumber(state, -1));
    lua_pop(state, 1);
  }
  return true;
}

template <class Element, class Push>
int PushList(lua_State* state, const std::vector<Element>& list, Push push) {
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(list.size(), 1u << 16)), 0);
  int key = 1;
  for (const Element& element : list) {
    if (!lua_checkstack(state, 4)) break;
    if (push(state, element) <= 0) continue;
    lua_rawseti(state, -2, key++);
  }
  return 1;
}

template <class Shape>
int PushShapeHandles(lua_State* state, const std::vector<std::unique_ptr<Shape>>& list, const char* name) {
  return PushList(state, list, [name](lua_State* s, const std::unique_ptr<Shape>& shape) {
    if (!shape) return 0;
    return Lua::PushSlots(s, shape.get(), name);
  });
}

inline int PushSegmentList(lua_State* state, const std::vector<Math::LineSegment2D>& list) {
  return PushList(state, list, [](lua_State* s, const Math::LineSegment2D& e) { return PushSegment(s, e); });
}
inline int PushCircleList(lua_State* state, const std::vector<Math::Circle2D>& list) {
  return PushList(state, list, [](lua_State* s, const Math::Circle2D& e) { return PushCircle(s, e); });
}
inline int PushPointList(lua_State* state, const std::vector<Math::Vector2D>& list) {
  return PushList(state, list, [](lua_State* s, const Math::Vector2D& e) { return PushPoint(s, e); });
}

// The static line segments and circles of a layer as lists of handles
// (Halvex_ScriptCollisionLayer.cpp).
int PushStaticSegments(lua_State* state, const Collision2D::CollisionLayer& layer);
int PushStaticCircles(lua_State* state, const Collision2D::CollisionLayer& layer);

// The shapes of a dynamic object as lists: those of all its frames, or
// those of its current frame (Halvex_ScriptDynamicObject.cpp).
int DynGetCircles(lua_State* state, Collision2D::DynamicObject& o);
int DynGetLineSegments(lua_State* state, Collision2D::DynamicObject& o);
int DynGetHotSpots(lua_State* state, Collision2D::DynamicObject& o);
int DynGetCurrentCircles(lua_State* state, Collision2D::DynamicObject& o);
int DynGetCurrentLineSegments(lua_State* state, Collision2D::DynamicObject& o);
int DynGetCurrentHotSpots(lua_State* state, Collision2D::DynamicObject& o);

}  // namespace Halvex::ScriptTables

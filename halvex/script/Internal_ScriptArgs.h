#pragma once
// The idioms every table file shares: reading arguments, pushing results,
// lists of objects, the engines a binder reaches, and the lookup of an
// object by id or by name. They live here, apart from any one table, so
// that a table file includes this header and its own class only.

#include <cstdint>
#include <vector>

#include "halvex/script/Halvex_ScriptBinding.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Halvex {
class GameObject;
class HvxNet;
}  // namespace Halvex

namespace Physics2D {
class PhysicsEngine;
}

namespace Halvex::ScriptTables {

inline int Top(lua_State* state) { return lua_gettop(state); }

// The number at argument i; anything else is an argument error.
inline bool NumberAt(lua_State* state, int i, double& out) {
  if (!lua_isnumber(state, i)) return Lua::ArgumentError("argument %d: number expected", i) && false;
  out = lua_tonumber(state, i);
  return true;
}

// A number that names one of a list's entries by its u32 id, truncated
// toward zero as every id argument is (0.5 names entry 0). NaN and numbers
// whose whole part lies outside 32 bits name none: wrapped or saturated
// they would name a real entry.
inline bool TruncatedU32(double value, std::uint32_t& out) {
  if (!(value > -1.0 && value < 4294967296.0)) return false;
  out = static_cast<std::uint32_t>(value);
  return true;
}

// Any value read as a truth: only nil and false are false.
inline bool FlagAt(lua_State* state, int i) { return lua_toboolean(state, i) != 0; }

inline int PushBool(lua_State* state, bool value) {
  lua_pushboolean(state, value ? 1 : 0);
  return 1;
}
inline int PushNumber(lua_State* state, double value) {
  lua_pushnumber(state, value);
  return 1;
}
// Points and vectors as tables made by the script's CreatePoint and
// CreateVector.
inline int PushPoint(lua_State* state, const Math::Vector2D& p) {
  Lua::PushPoint2D(state, p.x, p.y);
  return 1;
}
inline int PushVector(lua_State* state, const Math::Vector2D& v) {
  Lua::PushVector2D(state, v.x, v.y);
  return 1;
}
inline int PushColor(lua_State* state, const Math::Color& c) {
  Lua::PushColor(state, c.r, c.g, c.b, c.a);
  return 1;
}

// The objects as a list (1, 2, ...), leaving out those without a script
// form.
int PushObjectList(lua_State* state, const std::vector<GameObject*>& objects);

// Pushes an engine object under its script class (Halvex_ScriptTables.h).
int PushEngineObject(lua_State* state, Core::Object* object);

// The game's engines as binders reach them; null when there is no game or
// no such engine.
HvxNet* Network();
Physics2D::PhysicsEngine* Physics();

// Argument 1 names an object by id (a number) or by name (a string): what
// the matching lookup finds, pushed under its script class, else nil. No
// value for an argument of another type.
template <class ById, class ByName>
int PushByIdOrName(lua_State* state, ById byId, ByName byName) {
  if (Top(state) < 1) return 0;
  Core::Object* found = nullptr;
  if (lua_type(state, 1) == LUA_TNUMBER) {
    found = byId(Lua::ToU32(lua_tonumber(state, 1)));
  } else if (lua_isstring(state, 1)) {
    found = byName(Lua::ToCoreString(state, 1));
  } else {
    return 0;
  }
  if (!found) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, found);
}

}  // namespace Halvex::ScriptTables

// Declares `var` from argument i, or returns the argument error.
#define HVX_NUMBER(var, i) \
  double var = 0;          \
  if (!NumberAt(state, i, var)) return Lua::kArgumentError

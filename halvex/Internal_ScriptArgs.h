#pragma once
// How the script table files read their arguments and hand back lists of
// objects.

#include <vector>

#include "halvex/Halvex_ScriptBinding.h"

namespace Halvex {
class GameObject;
}

namespace Halvex::ScriptTables {

inline int Top(lua_State* state) { return lua_gettop(state); }

// The number at argument i; anything else is an argument error.
inline bool NumberAt(lua_State* state, int i, double& out) {
  if (!lua_isnumber(state, i)) return Lua::ArgumentError("argument %d: number expected", i) && false;
  out = lua_tonumber(state, i);
  return true;
}

// The objects as a list (1, 2, ...), leaving out those without a script
// form.
int PushObjectList(lua_State* state, const std::vector<GameObject*>& objects);

}  // namespace Halvex::ScriptTables

// Declares `var` from argument i, or returns the argument error.
#define HVX_NUMBER(var, i) \
  double var = 0;          \
  if (!NumberAt(state, i, var)) return Lua::kArgumentError

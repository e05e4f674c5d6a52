// The script table of the viewport.

#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace viewport_local {

// ---- Viewport ----

#define VP(f) &Typed<Viewport, &f>

// Lets scripts read and change a viewport through one table, built on first use. Plain getters and
// setters are forwarded to the member functions; the binders here serve calls that take or return
// tables, several values, a camera or a checked string. Each binder returns the number of values
// it leaves for the script, so 0 means that the call gives nothing back.
int ViewportGet(lua_State* state, Viewport& v) {
  lua_pushnumber(state, v.GetPositionX());
  lua_pushnumber(state, v.GetPositionY());
  lua_pushnumber(state, v.GetWidth());
  lua_pushnumber(state, v.GetHeight());
  return 4;
}

// A coordinate as the viewport keeps it: a 32-bit float, truncated.
std::int32_t Coordinate(double value) { return Lua::ToI32(static_cast<double>(Lua::ToF32(value))); }

// Takes either one point table or two numbers. A lone argument that is not a table is ignored,
// while two arguments that are not numbers raise an argument error.
int ViewportSetPosition(lua_State* state, Viewport& v) {
  const int n = Top(state);
  if (n < 1) return 0;
  if (n == 1) {
    if (!lua_istable(state, 1)) return 0;
    const Math::Vector2D p = Lua::GetPoint2D(state, 1);
    v.SetPosition(Coordinate(p.x), Coordinate(p.y));
    return 0;
  }
  HVX_NUMBER(x, 1);
  HVX_NUMBER(y, 2);
  // Both numbers are read before the viewport changes, so a bad y leaves x as it was. Coordinate
  // passes through a 32-bit float: 12.9 becomes 12, and 16777217 becomes 16777216.
  v.SetPosition(Coordinate(x), Coordinate(y));
  return 0;
}
// One body for the X and Y setters, with the member function chosen at compile time, so both
// convert their number just as SetPosition does.
template <void (Viewport::*Set)(std::int32_t)>
int ViewportSetCoordinate(lua_State* state, Viewport& v) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  (v.*Set)(Coordinate(value));
  return 0;
}
int ViewportGetPosition(lua_State* state, Viewport& v) {
  Lua::PushPoint2D(state, v.GetPositionX(), v.GetPositionY());
  return 1;
}
int ViewportSetClearColor(lua_State* state, Viewport& v) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  v.SetClearColor(Lua::GetColor(state, 1));
  return 0;
}
// The viewport holds no count on its camera: only a camera that a layer
// holds is taken, as game code does.
int ViewportSetCamera(lua_State* state, Viewport& v) {
  if (Top(state) < 1) return 0;
  auto* camera = Lua::ToObjectAs<Camera>(state, 1);
  // When refused, the viewport keeps the camera it has and the script gets no error.
  if (!camera || !camera->GetLayer()) return 0;
  v.SetCamera(camera);
  return 0;
}
int ViewportGetCamera(lua_State* state, Viewport& v) {
  Camera* camera = v.GetCamera();
  // A missing camera, or one that cannot be pushed, gives the script no value at all, not a nil.
  if (!camera || camera->PushToScript(state) <= 0) return 0;
  return 1;
}
int ViewportSetBackground(lua_State* state, Viewport& v) {
  if (Top(state) < 1) return 0;
  // lua_isstring also accepts numbers, so 5 passes, while a table or nil raises the error.
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  v.SetBackground(Lua::ToCoreString(state, 1));
  return 0;
}

}  // namespace viewport_local
}  // namespace

const Lua::ScriptClass& ViewportClass() {
  using namespace viewport_local;
  // SetWidth, SetHeight and Set are forwarded, so their arguments do not pass through Coordinate
  // as those of the position setters do.
  static const Lua::ScriptClass scriptClass{
      "Viewport",
      {
          {"GetWidth", &Forward<&Viewport::GetWidth>},
          {"GetHeight", &Forward<&Viewport::GetHeight>},
          {"Set", &Forward<&Viewport::Set>},
          {"Get", VP(ViewportGet)},
          {"SetWidth", &Forward<&Viewport::SetWidth>},
          {"SetHeight", &Forward<&Viewport::SetHeight>},
          {"SetPosition", VP(ViewportSetPosition)},
          {"SetPositionX", VP(ViewportSetCoordinate<&Viewport::SetPositionX>)},
          {"SetPositionY", VP(ViewportSetCoordinate<&Viewport::SetPositionY>)},
          {"GetPosition", VP(ViewportGetPosition)},
          {"GetPositionX", &Forward<&Viewport::GetPositionX>},
          {"GetPositionY", &Forward<&Viewport::GetPositionY>},
          {"SetClearColor", VP(ViewportSetClearColor)},
          {"GetClearColor", &Forward<&Viewport::GetClearColor>},
          {"SetCamera", VP(ViewportSetCamera)},
          {"GetCamera", VP(ViewportGetCamera)},
          {"SetName", &Forward<&Viewport::SetName>},
          {"GetName", &Forward<&Viewport::GetName>},
          {"SetBackground", VP(ViewportSetBackground)},
          {"GetBackground", &Forward<&Viewport::GetBackground>},
      }};
  return scriptClass;
}

#undef VP

}  // namespace Halvex::ScriptTables

// Script tables of the keyboard and the mouse. The input layer does not
// link the interpreter: its devices are pushed by the script layer
// (PushEngineObject) under the names scripts know them by.

#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::Typed;

namespace {
namespace input_local {

// The first key of that kind, or no result when none is.
template <bool (Input::Keyboard::*Get)(int&) const>
int FirstKey(lua_State* state, Input::Keyboard& k) {
  // The member reports success through its return value and the key through this variable, so code
  // is pushed only after a true return. A script therefore sees no value, and not key 0, when
  // there is no such key.
  int code = 0;
  if (!(k.*Get)(code)) return 0;
  lua_pushinteger(state, code);
  return 1;
}

// Both coordinates come from one GetPosition call and go back as a single point value, hence the
// one result.
int MousePosition(lua_State* state, Input::Mouse& m) {
  const Math::Vector2D p = m.GetPosition();
  Lua::PushPoint2D(state, p.x, p.y);
  return 1;
}

}  // namespace input_local
}  // namespace

// GetPressed and GetTriggered go through FirstKey because they fill an int reference, which a
// script has no way to pass; the other methods are forwarded as they are.
const Lua::ScriptClass& KeyboardClass() {
  using namespace input_local;
  using K = Input::Keyboard;
  static const Lua::ScriptClass scriptClass{"KeyboardImp",
                                            {
                                                {"IsPressed", &Forward<&K::IsPressed>},
                                                {"IsTriggered", &Forward<&K::IsTriggered>},
                                                {"IsDown", &Forward<&K::IsDown>},
                                                {"IsUp", &Forward<&K::IsUp>},
                                                {"AnyKey", &Forward<&K::AnyKey>},
                                                {"GetPressed", &Typed<K, &FirstKey<&K::GetPressed>>},
                                                {"GetTriggered", &Typed<K, &FirstKey<&K::GetTriggered>>},
                                                {"GetKeyAsChar", &Forward<&K::GetKeyAsChar>},
                                            }};
  return scriptClass;
}

// Only GetPosition needs a handler, to turn the engine's vector into a script point.
const Lua::ScriptClass& MouseClass() {
  using namespace input_local;
  using M = Input::Mouse;
  static const Lua::ScriptClass scriptClass{
      "MouseImp",
      {
          {"GetPosition", &Typed<M, &MousePosition>},
          {"GetPositionX", &Forward<&M::GetPositionX>},
          {"GetPositionY", &Forward<&M::GetPositionY>},
          {"IsInWindow", &Forward<&M::IsInWindow>},
          {"IsMoved", &Forward<&M::IsMoved>},
          {"IsPressed", &Forward<&M::IsPressed>},
          {"IsTriggered", &Forward<&M::IsTriggered>},
          {"IsDown", &Forward<&M::IsDown>},
          {"IsUp", &Forward<&M::IsUp>},
          {"IsCursorVisible", &Forward<&M::IsCursorVisible>},
      }};
  return scriptClass;
}

// Registers the tables by address, which stays good because both are function-local statics. The
// calls also build them, as nothing constructs them before their first use.
void AddInputScriptClasses() {
  Lua::AddScriptClass(&KeyboardClass());
  Lua::AddScriptClass(&MouseClass());
}

}  // namespace Halvex::ScriptTables

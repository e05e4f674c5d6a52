// The script table of the level.

#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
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
namespace level_local {

// ---- Level ----

int LevelObjectFunction(lua_State* state, Level& l) { return Lua::CallObjectFunction(state, l.GetLuaScript()); }

// Arguments are counted without the level itself, so 1 is the object and 2 its name. Nothing
// reaches the level unless both are usable. lua_isstring is also true for a number, so a numeric
// name passes the test.
int LevelAddManagedObject(lua_State* state, Level& l) {
  if (Top(state) < 2) return 0;
  Core::Object* object = Lua::ToObject(state, 1);
  if (!object || !lua_isstring(state, 2)) return 0;
  l.AddManagedObject(object, Lua::ToCoreString(state, 2));
  return 0;
}

int AddLayer(lua_State* state, Level& l) {
  if (Top(state) < 1) return 0;
  auto* layer = Lua::ToObjectAs<Layer>(state, 1);
  if (!layer) return 0;
  // A layer already in the level would be filed under a second index.
  for (std::uint32_t i = 0; i < l.GetLayersCount(); ++i) {
    // Layers are compared by address, so two different layers that share a name can both be added.
    if (l.GetLayer(i) == layer) return 0;
  }
  l.AddLayer(layer);
  return 0;
}

// An index when the argument is a number (or a string that reads as one),
// else a name.
template <class T, T* (Level::*ByIndex)(std::uint32_t) const, T* (Level::*ByName)(const Core::String&) const>
int GetByIndexOrName(lua_State* state, Level& l) {
  if (Top(state) < 1) return 0;
  T* found = nullptr;
  // The number test has to come first, because lua_isstring is true for numbers too. A string such
  // as "2" therefore asks for index 2, and a layer or viewport named "2" can't be reached by its
  // name here.
  if (lua_isnumber(state, 1)) {
    found = (l.*ByIndex)(Lua::ToU32(lua_tonumber(state, 1)));
  } else if (lua_isstring(state, 1)) {
    found = (l.*ByName)(Lua::ToCoreString(state, 1));
  }
  // A failed lookup returns no value at all, which a script reads as nil in an assignment.
  if (!found || found->PushToScript(state) <= 0) return 0;
  return 1;
}

int CreateJukeBox(lua_State* state, Level& l) {
  if (Top(state) < 1) return 0;
  // An argument that is not a JukeBox leaves the level's present one in place, so passing nil does
  // not clear it.
  if (auto* box = Lua::ToObjectAs<JukeBox>(state, 1)) l.SetJukeBox(box);
  return 0;
}

int GetJukeBox(lua_State* state, Level& l) {
  JukeBox* box = l.GetJukeBox();
  // Unlike the lookups by index or name, this answers exactly one value, with an explicit nil when
  // there is no jukebox to push.
  if (!box || box->PushToScript(state) <= 0) lua_pushnil(state);
  return 1;
}

int GetGameObjects(lua_State* state, Level& l) {
  std::vector<GameObject*> objects;
  // The name is optional. Without one, or with an argument such as a table that is no string, the
  // list holds the level's objects unfiltered.
  if (Top(state) >= 1 && lua_isstring(state, 1)) {
    l.GetGameObjectsByName(Lua::ToCoreString(state, 1), objects);
  } else {
    l.GetGameObjects(objects);
  }
  return PushObjectList(state, objects);
}

int GetGameObjectsByName(lua_State* state, Level& l) {
  if (Top(state) < 1) return 0;
  // A wrong type is reported as an error here, while a missing argument just returns nothing.
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  std::vector<GameObject*> objects;
  l.GetGameObjectsByName(Lua::ToCoreString(state, 1), objects);
  return PushObjectList(state, objects);
}

int LevelRunScript(lua_State* state, Level& l) {
  (void)state;
  l.RunScript();
  return 0;
}

}  // namespace level_local
}  // namespace

// A function name with a comma in its template arguments needs its own parentheses, as the
// GetByIndexOrName records have, or the preprocessor would split it into two macro arguments.
#define LV(f) &Typed<Level, &f>

const Lua::ScriptClass& LevelClass() {
  using namespace level_local;
  // Built on the first call and kept for the life of the program, so callers may hold on to the
  // reference. GetLayer and GetViewport are each named twice in their records; the template's
  // parameter types pick the index overload for the first and the name overload for the second.
  static const Lua::ScriptClass scriptClass{
      "Level",
      {
          {"ObjectFunction", LV(LevelObjectFunction)},
          {"AddManagedObject", LV(LevelAddManagedObject)},
          {"SetName", &Forward<&Level::SetName>},
          {"GetName", &Forward<&Level::GetName>},
          {"AddLayer", LV(AddLayer)},
          {"GetLayersCount", &Forward<&Level::GetLayersCount>},
          {"GetLayer", LV((GetByIndexOrName<Layer, &Level::GetLayer, &Level::GetLayer>))},
          {"AddViewport", &Forward<&Level::AddViewport>},
          {"RemoveViewport", &Forward<&Level::RemoveViewport>},
          {"GetViewportsCount", &Forward<&Level::GetViewportsCount>},
          {"GetViewport", LV((GetByIndexOrName<Viewport, &Level::GetViewport, &Level::GetViewport>))},
          {"CreateJukeBox", LV(CreateJukeBox)},
          {"GetJukeBox", LV(GetJukeBox)},
          {"SetClearBackBuffer", &Forward<&Level::SetClearBackBuffer>},
          {"GetClearBackBuffer", &Forward<&Level::GetClearBackBuffer>},
          {"SetClearColor", &Forward<&Level::SetClearColor>},
          {"GetClearColor", &Forward<&Level::GetClearColor>},
          {"GetGameObjects", LV(GetGameObjects)},
          {"GetGameObjectsByName", LV(GetGameObjectsByName)},
          {"SetScript", &Forward<&Level::SetScript>},
          {"RunScript", LV(LevelRunScript)},
      }};
  return scriptClass;
}

#undef LV

}  // namespace Halvex::ScriptTables

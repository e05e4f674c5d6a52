// What every table file shares: engine objects pushed under their script
// class, lists of game objects, the files scripts may name, and the
// registration of every table.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_RadioButton.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_System.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_Joint.h"
#include "physics2d/Physics2D_JointAngularMotor.h"
#include "physics2d/Physics2D_JointFixed.h"
#include "physics2d/Physics2D_JointNail.h"
#include "physics2d/Physics2D_JointSlider.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex::ScriptTables {

// Gives scripts their view of the engine: which class table an engine object is shown under, and
// which tables and globals exist at all. InstallBindings hands the glue three functions, one that
// registers the tables, one that pushes an engine object and one that sets the globals of a main
// state. A push goes through the row table first, and an object without a row is asked to push
// itself. The binders of the other tables share the engine lookups, the object lists and the file
// check kept here.
HvxNet* Network() {
  Game* game = Game::GetInstance();
  return game ? game->GetNetworkEngine() : nullptr;
}

// Read again at each call and not kept, so a binder sees the engine of the moment and has to allow
// for null.
Physics2D::PhysicsEngine* Physics() { return Internal::Engines().physics; }

namespace {
namespace tables_local {

// A plain function around dynamic_cast, so that its address can stand in a constexpr row. It is
// also true for classes derived from T, which is why the order of the rows matters.
template <class T>
bool IsA(const Core::Object* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

struct EngineClassRow {
  bool (*is)(const Core::Object*);
  const char* name;
};

// Every class stands before the classes it derives from, so that an object
// takes the first row it is one of: that of its most derived class.
constexpr EngineClassRow kEngineClassRows[] = {
    {&IsA<HvxPlayer>, "HvxPlayer"},
    {&IsA<HvxGroup>, "HvxGroup"},
    {&IsA<Input::Keyboard>, "KeyboardImp"},
    {&IsA<Input::Mouse>, "MouseImp"},
    {&IsA<Physics2D::PhysicsEngine>, "PhysicsEngine"},
    {&IsA<Physics2D::RigidBody>, "RigidBody"},
    {&IsA<Physics2D::Contact>, "Contact"},
    {&IsA<Physics2D::JointHinge>, "JointHinge"},
    {&IsA<Physics2D::JointSpring>, "JointSpring"},
    {&IsA<Physics2D::JointNail>, "JointNail"},
    {&IsA<Physics2D::JointSlider>, "JointSlider"},
    {&IsA<Physics2D::JointFixed>, "JointFixed"},
    {&IsA<Physics2D::JointAngularMotor>, "JointAngularMotor"},
    {&IsA<Physics2D::Joint>, "Joint"},
    {&IsA<Physics2D::ConstantForce>, "ConstantForce"},
    {&IsA<Physics2D::GravityForce>, "GravityForce"},
    {&IsA<Physics2D::DragForce>, "DragForce"},
    {&IsA<Physics2D::Force>, "Force"},
    {&IsA<GUI::Form>, "Form"},
    {&IsA<GUI::RadioButton>, "RadioButton"},
    {&IsA<GUI::Button>, "Button"},
    {&IsA<GUI::Control>, "Control"},
};

}  // namespace tables_local
}  // namespace

int PushEngineObject(lua_State* state, Core::Object* object) {
  if (!object) return 0;
  const char* name = nullptr;
  for (const tables_local::EngineClassRow& row : tables_local::kEngineClassRows) {
    if (row.is(object)) {
      name = row.name;
      break;
    }
  }
  // A row decides the class name here; PushToScript is asked only when no row fits.
  if (name) return Lua::PushObject(state, object, name);
  const int top = Top(state);
  // PushToScript may leave other values behind. On failure the stack goes back to its old height;
  // on success it is cut to one value above it, to match the result count of 1.
  if (object->PushToScript(state) <= 0) {
    lua_settop(state, top);
    return 0;
  }
  lua_settop(state, top + 1);
  return 1;
}

int PushObjectList(lua_State* state, const std::vector<GameObject*>& objects) {
  // The size is only a hint for Lua. Capping it at 1048576 keeps the cast to int in range and the
  // first allocation bounded; a longer list still grows as it is filled.
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(objects.size(), 1u << 20)), 0);
  int key = 1;
  for (GameObject* object : objects) {
    // The key moves on only after a successful push, so the list has no holes: A, null, B become
    // entries 1 and 2.
    if (!object || object->PushToScript(state) <= 0) continue;
    lua_rawseti(state, -2, key++);
  }
  return 1;
}

void AddObjectScriptClasses() {
  for (const Lua::ScriptClass* scriptClass :
       {&LayerClass(), &ViewportClass(), &TextClass(), &SoundClass(), &SpriteAnimationClass(), &JukeBoxClass(),
        &ParticleSystemClass(), &HvxPlayerClass(), &HvxGroupClass(), &HvxNetClass()}) {
    Lua::AddScriptClass(scriptClass);
  }
  for (int i = 0; i < kEmitterClassCount; ++i) Lua::AddScriptClass(&EmitterClass(i));
}

bool IsGameFile(const Core::String& path) {
  std::error_code error;
  // Both paths are resolved the same way, with ".." and symbolic links followed, before they are
  // compared. A file that does not exist need not fail here; the last check refuses it.
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(PAL::ResolvePath(Core::ToStdString(path)), error);
  if (error) return false;
  const std::filesystem::path root =
      std::filesystem::weakly_canonical(PAL::ResolvePath(Core::ToStdString(Game::GetDirectory())), error);
  if (error || root.empty()) return false;
  // The comparison goes by whole path components, not characters. With the root /a/game,
  // /a/game/x.map runs through the whole root, while /a/game2/x.map stops at "game" against
  // "game2" and is refused.
  const auto [rootEnd, at] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  if (rootEnd != root.end()) return false;
  return std::filesystem::is_regular_file(resolved, error);
}

void AddHalvexScriptClasses() {
  using Lua::AddScriptClass;
  AddScriptClass(&GameClass());
  AddScriptClass(&LevelClass());
  AddScriptClass(&CameraClass());
  AddScriptClass(&BroadcastClass());
  AddScriptClass(&GameObjectClass());
  AddScriptClass(&SpriteClass());
  AddScriptClass(&MassPropertiesClass());
  AddCollisionScriptClasses();
  AddObjectScriptClasses();
  AddInputScriptClasses();
  AddPhysicsScriptClasses();
  AddGuiScriptClasses();
}

namespace {
// The one HUD is reached by name; scripts build collision actors from the
// global makers of their pieces.
void SetMainStateGlobals(lua_State* state) {
  PushHUDToken(state);
  // lua_setglobal pops the token, so it must be on top of the stack at this point.
  lua_setglobal(state, "HUD");
  AddCollisionBuilders(state);
}
}  // namespace

// Passes on function addresses only. It builds no table and touches no Lua state itself, which
// suits a call made from a static constructor.
void InstallBindings() { Lua::SetBindings({&AddHalvexScriptClasses, &PushEngineObject, &SetMainStateGlobals}); }

}  // namespace Halvex::ScriptTables

// What scripts hand the engine. The first byte picks one of three feeds:
//   0: the rest is a tagged network record, read by LoadNetworkData;
//   1: the rest is a list of calls of bound methods on a small fixture (a
//      game object, a sprite, a camera, a level with a layer), each with
//      an argument list of nils, booleans, numbers (NaN, infinities and
//      huge values among them), strings, point and colour tables and the
//      fixture's objects, a dead object's handle included;
//   2: the rest is Lua text run with the fixture's objects as globals.
// Scripts run under a small instruction budget; a script error is fine,
// a crash or a sanitizer report is not.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Script.h"
#include "halvex/Halvex_ScriptBinding.h"
#include "halvex/Halvex_ScriptTables.h"
#include "halvex/Halvex_Sprite.h"
#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"

namespace {

class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  double Double() {
    std::uint8_t bytes[8] = {};
    for (std::uint8_t& b : bytes) b = Byte();
    double value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }
  std::string Text() {
    std::string text;
    const std::size_t length = Byte() % 24;
    for (std::size_t i = 0; i < length && More(); ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Fixture {
  Core::SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
  Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite();
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera();
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  Core::SmartPtr<Halvex::Layer> layer = new Halvex::Layer(0.0f);

  Fixture() {
    layer->SetName("play");
    level->AddLayer(layer.Get());
    object->SetName("object");
  }
  Core::Object* Pick(std::uint8_t which) {
    switch (which % 5) {
      case 0: return object.Get();
      case 1: return sprite.Get();
      case 2: return camera.Get();
      case 3: return level.Get();
      default: return layer.Get();
    }
  }
  const Lua::ScriptClass& ClassOf(std::uint8_t which) {
    switch (which % 4) {
      case 0: return Halvex::ScriptTables::GameObjectClass();
      case 1: return Halvex::ScriptTables::SpriteClass();
      case 2: return Halvex::ScriptTables::CameraClass();
      default: return Halvex::ScriptTables::LevelClass();
    }
  }
};

void PushArgument(lua_State* L, Reader& in, Fixture& fixture, int deadHandle) {
  switch (in.Byte() % 9) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, in.Byte() & 1); break;
    case 2: lua_pushnumber(L, in.Double()); break;
    case 3: lua_pushnumber(L, static_cast<std::int8_t>(in.Byte())); break;
    case 4: {
      const std::string text = in.Text();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case 5: Lua::PushPoint2D(L, in.Double(), in.Double()); break;
    case 6: Lua::PushColor(L, in.Double(), in.Double(), in.Double(), in.Double()); break;
    case 7: fixture.Pick(in.Byte())->PushToScript(L); break;
    default: lua_rawgeti(L, LUA_REGISTRYINDEX, deadHandle); break;
  }
}

void CallMethods(lua_State* L, Reader& in, Fixture& fixture, int deadHandle) {
  for (int calls = 0; calls < 64 && in.More(); ++calls) {
    lua_settop(L, 0);
    const std::uint8_t which = in.Byte();
    const Lua::ScriptClass& scriptClass = fixture.ClassOf(which);
    const auto& methods = scriptClass.methods;
    const auto& record = methods[in.Byte() % methods.size()];
    // The receiver: mostly the object of that class, sometimes another.
    Core::Object* receiver = fixture.Pick(which % 4);
    if (in.Byte() % 8 == 0) receiver = fixture.Pick(in.Byte());
    luaL_getmetatable(L, scriptClass.name);
    lua_getfield(L, -1, "__index");
    lua_getfield(L, -1, record.name);
    lua_replace(L, 1);
    lua_settop(L, 1);
    receiver->PushToScript(L);
    const int count = in.Byte() % 7;
    for (int i = 0; i < count; ++i) PushArgument(L, in, fixture, deadHandle);
    lua_pcall(L, count + 1, LUA_MULTRET, 0);
  }
  lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Core::Initializer core;
  static const bool quiet = [] {
    PAL::SetMessageBoxHandler([](std::string_view, std::string_view, int, const std::vector<std::uint32_t>&) {
      return static_cast<std::uint32_t>(PAL::kButtonOK);
    });
    Lua::SetErrorSink([](std::string_view) {});
    Lua::SetInstructionBudget(200'000);
    Halvex::Game::SetDirectoryForTesting("/nonexistent-halvex-fuzz");
    // A script that fails to load asks the main loop to end: the event
    // queue that takes the request is made once, here, and drained after
    // every input.
    PAL::PostQuit();
    PAL::ProcessMessages();
    return true;
  }();
  (void)quiet;
  if (size < 1 || size > (1u << 16)) return 0;
  lua_State* L = Lua::OpenMainState();
  if (!L) return 0;
  {
    Fixture fixture;
    int deadHandle = LUA_NOREF;
    {
      Core::SmartPtr<Halvex::GameObject> gone = new Halvex::GameObject();
      gone->PushToScript(L);
      deadHandle = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    Reader in(data + 1, size - 1);
    switch (data[0] % 3) {
      case 0: {
        Core::MemoryFile file(data + 1, static_cast<std::uint32_t>(size - 1));
        fixture.object->SetNetworkFile(&file);
        for (int records = 0; records < 8 && !file.Failed() && file.Remaining() > 0; ++records) {
          lua_settop(L, 0);
          fixture.object->LoadNetworkData(L);
        }
        fixture.object->SetNetworkFile(nullptr);
        break;
      }
      case 1:
        CallMethods(L, in, fixture, deadHandle);
        break;
      default: {
        LuaScript* script = Lua::CreateScript();
        if (!script) break;
        script->SetGlobalObject("self", fixture.object.Get());
        script->SetGlobalObject("sprite", fixture.sprite.Get());
        script->SetGlobalObject("camera", fixture.camera.Get());
        script->SetGlobalObject("level", fixture.level.Get());
        script->LoadText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "=fuzz");
        lua_pushnumber(script->GetThread(), 0.5);
        script->CallFunction("Update", 1);
        break;
      }
    }
    lua_settop(L, 0);
  }
  Lua::CloseMainState();
  PAL::ProcessMessages();
  return 0;
}

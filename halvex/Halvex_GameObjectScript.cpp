// The game object's side of the script layer: running its script, the
// hooks, the managed objects and the tagged script values it writes into
// and reads from the stream being replicated.

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/Core_File.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/script/Internal_ScriptHooks.h"

namespace Halvex {

namespace {

// The most values one record may carry: each becomes a value on the
// script's stack, which holds a few thousand at most.
constexpr std::uint32_t kMaxNetworkValues = 1024;
// The smallest record: a tag of three letters.
constexpr std::uint32_t kMinRecordBytes = 7;

void WriteTag(Core::File& file, const char* tag) { file << Core::String(tag); }

double NumberFieldOr(lua_State* state, int index, const char* name, double fallback) {
  if (!Lua::GetFieldProtected(state, index, name)) return fallback;
  const double value = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : fallback;
  lua_pop(state, 1);
  return value;
}

}  // namespace

Core::Object* GameObject::GetScript() { return script_; }

int GameObject::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "GameObject"); }
int Sprite::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Sprite"); }
int Camera::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Camera"); }

void GameObject::RunScript(bool skipConstructor) { StartScript(skipConstructor, false); }

bool GameObject::StartScript(bool skipConstructor, bool again) {
  // A thread that ran another file's chunk, or one whose file is not known,
  // keeps none of that chunk's hooks for the new one.
  Internal::Rerun rerun = Internal::Rerun::Refuse;
  if (again) rerun = runningScriptName_ == scriptFileName_ ? Internal::Rerun::SameScript : Internal::Rerun::OtherScript;
  // The managed objects are bound as they are added, and again here: a
  // script that takes the place of a failed one has none of them yet.
  if (!Internal::StartOwnScript(script_, sourceScript_, scriptFileName_, this, managedObjects_, managedObjectNames_,
                                "object", rerun)) {
    return false;
  }
  scriptStarted_ = 1;
  runningScriptName_ = scriptFileName_;
  if (!skipConstructor) Internal::CallScriptHookUnready(script_, Internal::Hook::Constructor, nullptr);
  return true;
}

void GameObject::CallScriptHook(Internal::Hook hook) { Internal::CallScriptHook(script_, hook); }

void GameObject::CallNetworkHook(Core::File& file, Internal::Hook hook) {
  if (!Internal::ScriptReady(script_)) return;
  Core::File* previous = networkFile_;
  networkFile_ = &file;
  Internal::CallScriptHook(script_, hook);
  networkFile_ = previous;
}

void GameObject::WriteNetworkHookValues(Core::File& file, Internal::Hook hook) {
  Core::MemoryFile values;
  CallNetworkHook(values, hook);
  const std::vector<std::uint8_t>& bytes = values.Bytes();
  Core::WriteU32(file, static_cast<std::uint32_t>(bytes.size()));
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void GameObject::ReadNetworkHookValues(Core::File& file, std::vector<std::uint8_t>& values) {
  const std::uint32_t size = file.ReadCount(0xFFFFFFFFu, 1);
  values.assign(size, 0);
  if (size != 0) file.Read(values.data(), size);
}

void GameObject::RunNetworkHook(const std::vector<std::uint8_t>& values, Internal::Hook hook) {
  Core::MemoryFile file(values.data(), static_cast<std::uint32_t>(values.size()));
  CallNetworkHook(file, hook);
}

bool GameObject::StartPeerScript(const Core::String& name, bool fullRecord, const char* record) {
  if (!Lua::MainState) return false;
  // A sync leaves the script the object's flag calls started as it is when
  // that is the one the sync names (a name this side took when it started
  // it). Any other thread takes the sender's chunk: one that runs while the
  // flag is clear (a scripted base's clone whose full record named no
  // running script), and one that runs another script than the flag claims
  // (a base's that a refused record left, or one a record from a disabled
  // sender renamed), whose hooks would otherwise read values the sender's
  // script wrote for itself.
  const bool running = Lua::IsLiveScript(script_) && !script_->IsNotStarted();
  if (!fullRecord && scriptStarted_ && running && runningScriptName_ == name) return true;
  // Any other name is looked at before a hook runs: the values a refused
  // script's hook wrote are for no script of this object.
  Core::String path;
  std::error_code error;
  if (!Lua::ScriptPath(name, path) || !std::filesystem::is_regular_file(Core::ToStdString(path), error)) {
    if (name == refusedPeerScript_) return false;
    refusedPeerScript_ = name;
    // The name is the peer's: shown short and printable, on one line.
    std::string shown = Core::ToStdString(name).substr(0, 80);
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    Lua::ReportError(std::string(record) + ": the peer's script \"" + shown +
                     "\" is not a script of the scripts folder; the object goes on without it");
    return false;
  }
  const Core::String previous = scriptFileName_;
  scriptFileName_ = name;
  if (StartScript(!fullRecord, running)) return Lua::IsLiveScript(script_) && !script_->IsNotStarted();
  scriptFileName_ = previous;
  return false;
}

void GameObject::CopyScriptFrom(const GameObject& other) {
  sourceScript_ = Lua::IsLiveScript(other.script_) ? other.script_ : nullptr;
  scriptCopied_ = 0;
  if (!other.scriptEnabled_ || !sourceScript_) return;
  script_ = Lua::CreateScript();
  if (!script_) return;
  scriptCopied_ = 1;
  for (std::size_t i = 0; i < other.managedObjects_.size(); ++i) {
    Core::Object* source = other.managedObjects_[i];
    Core::Object* clone = source ? source->Clone() : nullptr;
    managedObjects_.push_back(clone);
    managedObjectNames_.push_back(other.managedObjectNames_[i]);
    if (clone) script_->SetGlobalObject(other.managedObjectNames_[i].c_str(), clone);
  }
}

void GameObject::StartCopiedScript(const GameObject& source, bool callOnClone) {
  if (!scriptCopied_ || !Lua::IsLiveScript(script_) || !script_->IsNotStarted()) return;
  script_->SetGlobalObject("self", this);
  if (Lua::IsLiveScript(sourceScript_)) {
    script_->RunCompiledChunk(*sourceScript_);
    runningScriptName_ = source.runningScriptName_;
  }
  if (callOnClone) Internal::CallScriptHook(script_, Internal::Hook::OnClone, const_cast<GameObject*>(&source));
}

// The script itself was started when the record's fields were applied
// (CommitGameObjectPart), before them.
void GameObject::LoadScriptPart(Core::File& file) {
  if (!RestartsScript(file)) return;
  LoadManagedObjects(file);
}

bool GameObject::AddManagedObject(Core::Object* object, const Core::String& name) {
  if (!object || object == this || name.empty()) return false;
  if (std::find(managedObjects_.begin(), managedObjects_.end(), object) != managedObjects_.end()) return false;
  if (!Lua::AdoptScriptMade(object)) return false;
  managedObjects_.push_back(object);
  managedObjectNames_.push_back(name);
  if (Lua::IsLiveScript(script_)) script_->SetGlobalObject(name.c_str(), object);
  return true;
}

int GameObject::SaveNetworkData(lua_State* state) {
  const int count = lua_gettop(state);
  if (!networkFile_ || count == 0) return 0;
  Core::File& file = *networkFile_;
  Core::WriteU32(file, static_cast<std::uint32_t>(count));
  for (int i = 1; i <= count; ++i) {
    switch (lua_type(state, i)) {
      case LUA_TBOOLEAN:
        WriteTag(file, "tbool");
        Core::WriteU8(file, lua_toboolean(state, i) ? 1 : 0);
        break;
      case LUA_TLIGHTUSERDATA:
        WriteTag(file, "tldata");
        break;
      case LUA_TNUMBER:
        WriteTag(file, "tnum");
        Core::WriteF64(file, lua_tonumber(state, i));
        break;
      case LUA_TSTRING:
        WriteTag(file, "string");
        file << Lua::ToCoreString(state, i);
        break;
      case LUA_TTABLE: {
        WriteTag(file, "ttable");
        Core::String className;
        if (Lua::GetFieldProtected(state, i, "className")) {
          if (lua_type(state, -1) == LUA_TSTRING) className = Lua::ToCoreString(state, -1);
          lua_pop(state, 1);
        }
        file << className;
        if (className == "Point2D" || className == "Vector2D") {
          Core::WriteF64(file, NumberFieldOr(state, i, "X", 0.0));
          Core::WriteF64(file, NumberFieldOr(state, i, "Y", 0.0));
        } else if (className == "Color") {
          for (const char* field : {"R", "G", "B", "A"}) Core::WriteF64(file, NumberFieldOr(state, i, field, 0.0));
        }
        break;
      }
      case LUA_TFUNCTION:
        WriteTag(file, "tfun");
        break;
      case LUA_TUSERDATA:
        WriteTag(file, "tuser");
        break;
      default:
        // nil, and a coroutine, which has no record of its own: every
        // counted value gets one, so the reader stays in step.
        WriteTag(file, "nil");
        break;
    }
  }
  return 0;
}

int GameObject::LoadNetworkData(lua_State* state) {
  if (!networkFile_) return 0;
  Core::File& file = *networkFile_;
  const std::uint32_t count = file.ReadCount(kMaxNetworkValues, kMinRecordBytes);
  if (count == 0 || file.Failed()) return 0;
  if (!lua_checkstack(state, static_cast<int>(count) + 8)) {
    file.SetFailed();
    return 0;
  }
  const int base = lua_gettop(state);
  Core::String tag;
  for (std::uint32_t i = 0; i < count; ++i) {
    file >> tag;
    if (file.Failed()) break;
    if (tag == "string") {
      Core::String text;
      file >> text;
      Lua::PushString(state, text);
    } else if (tag == "tbool") {
      lua_pushboolean(state, Core::ReadU8(file) != 0);
    } else if (tag == "tnum") {
      lua_pushnumber(state, Core::ReadF64(file));
    } else if (tag == "ttable") {
      Core::String className;
      file >> className;
      if (className == "Point2D" || className == "Vector2D") {
        const double x = Core::ReadF64(file);
        const double y = Core::ReadF64(file);
        if (className == "Point2D") {
          Lua::PushPoint2D(state, x, y);
        } else {
          Lua::PushVector2D(state, x, y);
        }
      } else if (className == "Color") {
        double c[4];
        for (double& v : c) v = Core::ReadF64(file);
        Lua::PushColor(state, c[0], c[1], c[2], c[3]);
      } else {
        lua_pushnil(state);
      }
    } else {
      // "nil", and the kinds that cannot cross ("tldata", "tfun", "tuser")
      // or an unknown tag: nil keeps the results in step with the count.
      lua_pushnil(state);
    }
    if (file.Failed()) break;
  }
  if (file.Failed()) {
    // A record cut short gives nothing rather than values made of zeros.
    lua_settop(state, base);
    return 0;
  }
  return static_cast<int>(count);
}

}  // namespace Halvex

// ---- The level's script ---------------------------------------------------------------------

#include "halvex/Halvex_Level.h"

namespace Halvex {

void Level::RunScript() {
  if (!Lua::MainState) return;
  Core::String path;
  if (!Lua::ScriptPath(scriptFile_, path)) {
    Lua::ReportError("RunScript: \"" + Core::ToStdString(scriptFile_) + "\" is not the name of a file in the scripts folder");
    return;
  }
  if (!Lua::IsLiveScript(script_)) script_ = nullptr;
  if (script_ && !script_->IsNotStarted()) {
    Lua::ReportError("RunScript: the level's script runs already");
    return;
  }
  if (!script_) script_ = Lua::CreateScript();
  if (!script_) return;
  script_->SetGlobalObject("self", this);
  script_->LoadFile(path);
  Internal::CallScriptHookUnready(script_, Internal::Hook::Constructor, nullptr);
}

bool Level::AddManagedObject(Core::Object* object, const Core::String& name) {
  if (!object || object == this || name.empty()) return false;
  if (!Lua::AdoptScriptMade(object)) return false;
  managedObjects_.push_back(object);
  managedObjectNames_.push_back(name);
  if (Lua::IsLiveScript(script_)) script_->SetGlobalObject(name.c_str(), object);
  return true;
}

}  // namespace Halvex

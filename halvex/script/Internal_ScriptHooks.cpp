// The call sites of the script hooks, and the starter every owner of a
// script (game object, emitter) runs its own script through.

#include "halvex/script/Internal_ScriptHooks.h"

#include <iterator>
#include <string>

#include "halvex/script/Halvex_Script.h"

namespace Halvex::Internal {

namespace {

// In the order of Hook.
constexpr const char* kHookNames[] = {
    "Constructor", "OnClone", "OnStart", "OnEnd", "Update", "Destroy", "Save", "Load",
    "NetworkSave", "NetworkLoad", "NetworkSyncSend", "NetworkSyncReceive", "GetPositionAndDirection",
};
static_assert(std::size(kHookNames) == static_cast<std::size_t>(Hook::GetPositionAndDirection) + 1,
              "a name for every hook");

}  // namespace

const char* HookName(Hook hook) { return kHookNames[static_cast<std::size_t>(hook)]; }

bool ScriptReady(const LuaScript* script) { return Lua::IsLiveScript(script) && script->IsReady(); }

void CallScriptHook(LuaScript* script, Hook hook) {
  if (ScriptReady(script)) script->CallFunction(HookName(hook), 0);
}

void CallScriptHook(LuaScript* script, Hook hook, float value) {
  if (!ScriptReady(script)) return;
  lua_pushnumber(script->GetThread(), value);
  script->CallFunction(HookName(hook), 1);
}

void CallScriptHook(LuaScript* script, Hook hook, Core::Object* argument) {
  if (!ScriptReady(script)) return;
  lua_State* thread = script->GetThread();
  const int top = lua_gettop(thread);
  if (!argument || argument->PushToScript(thread) <= 0) {
    lua_settop(thread, top);
    lua_pushnil(thread);
  }
  script->CallFunction(HookName(hook), 1);
}

LuaScript* StartOwnScript(LuaScript*& script, LuaScript*& sourceScript, const Core::String& fileName,
                          Core::Object* self, const std::vector<Core::Object*>& managed,
                          const std::vector<Core::String>& names, const char* what, Rerun rerun) {
  if (!Lua::MainState) return nullptr;
  Core::String path;
  if (!Lua::ScriptPath(fileName, path)) {
    Lua::ReportError("RunScript: \"" + Core::ToStdString(fileName) + "\" is not the name of a file in the scripts folder");
    return nullptr;
  }
  if (!Lua::IsLiveScript(script)) script = nullptr;
  if (script && !script->IsNotStarted()) {
    const bool again = rerun != Rerun::Refuse;
    if (again && script->HasFailed()) {
      DeleteScript(script);
    } else if (!again || script->IsBusy()) {
      Lua::ReportError(std::string("RunScript: the ") + what + "'s script runs already");
      return nullptr;
    } else if (rerun == Rerun::OtherScript) {
      // The hooks are looked up by name in the thread's globals each call;
      // clearing them here costs those calls nothing.
      for (const char* name : kHookNames) script->SetGlobalObject(name, nullptr);
    }
  }
  if (!script) script = Lua::CreateScript();
  if (!script) return nullptr;
  LuaScript* source = Lua::FindScript(path);
  // Only a script run again can be the loaded one of its path: it runs its
  // own chunk again, and the file is not read again.
  sourceScript = source == script ? nullptr : source;
  script->SetGlobalObject("self", self);
  for (std::size_t i = 0; i < managed.size() && i < names.size(); ++i) {
    script->SetGlobalObject(names[i].c_str(), managed[i]);
  }
  if (source) {
    script->RunCompiledChunk(*source);
  } else {
    script->LoadFile(path);
  }
  return script;
}

void CallScriptHookUnready(LuaScript* script, Hook hook, Core::Object* argument) {
  if (!Lua::IsLiveScript(script) || !script->GetThread() || script->HasFailed()) return;
  lua_State* thread = script->GetThread();
  int count = 0;
  if (argument) {
    const int top = lua_gettop(thread);
    if (argument->PushToScript(thread) > 0) {
      count = 1;
    } else {
      lua_settop(thread, top);
    }
  }
  script->CallFunction(HookName(hook), count, false);
}

void DeleteScript(LuaScript*& script) {
  if (script) Lua::RemoveScript(script);
  script = nullptr;
}

}  // namespace Halvex::Internal

#pragma once
// Call sites of the script hooks. No script layer is linked into this
// build and no object is ever given a script, so every hook finds none and
// does nothing; the call sites stay where the hooks belong so that a script
// layer only has to fill these in.

class LuaScript;

namespace Halvex::Internal {

// Whether a script is loaded and ready to take calls.
inline bool ScriptReady(const LuaScript* script) { return script != nullptr && false; }

inline void CallScriptHook(LuaScript* script, const char* name) {
  (void)script;
  (void)name;
}

inline void CallScriptHook(LuaScript* script, const char* name, float value) {
  (void)script;
  (void)name;
  (void)value;
}

// Takes a script out of the script list and deletes it.
inline void DeleteScript(LuaScript*& script) { script = nullptr; }

}  // namespace Halvex::Internal

#pragma once
// Call sites of the script hooks. A hook is a global function of the
// object's own script called by name; errors are reported and dropped.
// Without a script (always, in the game, which creates no script state)
// every call here does nothing.

class LuaScript;

namespace Core {
class Object;
}

namespace Halvex::Internal {

// Whether a script is loaded, ran its chunk and takes calls.
bool ScriptReady(const LuaScript* script);

// Call only a ready script.
void CallScriptHook(LuaScript* script, const char* name);
void CallScriptHook(LuaScript* script, const char* name, float value);
// With one object as the argument (nil when it cannot be pushed).
void CallScriptHook(LuaScript* script, const char* name, Core::Object* argument);
// Also calls a script that has not run its chunk yet (the constructor and
// the clone hooks, which find their functions in the shared globals then).
void CallScriptHookUnready(LuaScript* script, const char* name, Core::Object* argument);

// Takes a script out of the script list and deletes it.
void DeleteScript(LuaScript*& script);

}  // namespace Halvex::Internal

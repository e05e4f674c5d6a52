#pragma once
// Call sites of the script hooks. A hook is a global function of the
// object's own script called by name; errors are reported and dropped.
// Without a script (always, in the game, which creates no script state)
// every call here does nothing.

#include <cstdint>
#include <vector>

#include "core/Core_String.h"

class LuaScript;

namespace Core {
class Object;
}

namespace Halvex::Internal {

// The global functions of a script that the engine calls, each by the name
// HookName gives. Every call site names its hook from here, so the list is
// whole: a script that takes another one's place in a thread clears them
// all first (StartOwnScript).
enum class Hook : std::uint8_t {
  Constructor,
  OnClone,
  OnStart,
  OnEnd,
  Update,
  Destroy,
  Save,
  Load,
  NetworkSave,
  NetworkLoad,
  NetworkSyncSend,
  NetworkSyncReceive,
  GetPositionAndDirection,  // the last: the names are checked against it
};
const char* HookName(Hook hook);

// Whether a script is loaded, ran its chunk and takes calls.
bool ScriptReady(const LuaScript* script);

// Call only a ready script.
void CallScriptHook(LuaScript* script, Hook hook);
void CallScriptHook(LuaScript* script, Hook hook, float value);
// With one object as the argument (nil when it cannot be pushed).
void CallScriptHook(LuaScript* script, Hook hook, Core::Object* argument);
// Also calls a script that has not run its chunk yet (the constructor and
// the clone hooks, which find their functions in the shared globals then).
void CallScriptHookUnready(LuaScript* script, Hook hook, Core::Object* argument);

// What StartOwnScript does with a script that has run its chunk already.
enum class Rerun : std::uint8_t {
  // Refuses it: the script runs already.
  Refuse,
  // Runs the file's chunk once more in the script's own thread, keeping
  // its globals.
  SameScript,
  // As SameScript, but the thread ran another script's chunk: the hooks
  // that one defined are cleared first, so that none of them runs for the
  // owner in place of a hook the new chunk lacks. Its other globals stay.
  OtherScript,
};

// Starts an owner's own script from fileName in the scripts folder (a
// script of that file already loaded lends its compiled chunk): creates the
// script when the owner has none, binds "self" and each managed object
// under its name, and runs the chunk; sourceScript is set to the lender.
// Answers the running script, or null after reporting why not: the name is
// no script file, or the script runs already (running it again from inside
// itself would resume a running thread). `what` names the owner in the
// reports. Does nothing without a main state.
// A script that has run its chunk goes by rerun; when that is not Refuse,
// only one that is inside a call now is refused, and one whose chunk failed
// (a thread that cannot run again) is replaced by a new script.
LuaScript* StartOwnScript(LuaScript*& script, LuaScript*& sourceScript, const Core::String& fileName,
                          Core::Object* self, const std::vector<Core::Object*>& managed,
                          const std::vector<Core::String>& names, const char* what, Rerun rerun = Rerun::Refuse);

// Takes a script out of the script list and deletes it.
void DeleteScript(LuaScript*& script);

}  // namespace Halvex::Internal

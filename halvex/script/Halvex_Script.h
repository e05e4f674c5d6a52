#pragma once
// The script layer on the Lua 5.1 interpreter. One main interpreter state
// holds the shared globals; every script of a game object, level or emitter
// is a coroutine thread of it whose own globals table falls back to the
// shared one, so what a script assigns stays its own while the constructors
// and libraries of the main state are visible to all. A file is compiled
// once: later users of the same path run the first script's chunk.
//
// The game creates no main state, so the layer stays dormant in it: every
// path that would create or run a script does nothing while MainState is
// null. Tests and tools make one with OpenMainState.
//
// Scripts are outside input. Nothing here lets a script error escape into
// the engine: hooks run protected, a runaway script is stopped by an
// instruction budget, nested calls between scripts are bounded, and only
// text chunks are compiled (a precompiled chunk could corrupt memory).

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

static_assert(LUA_VERSION_NUM == 501, "the script layer needs Lua 5.1 (per-thread globals)");

class LuaScript : public Core::Object {
public:
  LuaScript();
  ~LuaScript() override;

  // Compiles the file at path (a path of this system) and runs its main
  // chunk. An empty path does nothing.
  void LoadFile(const Core::String& path);
  // Compiles the file; the compiled function stays on the thread's stack.
  // A file that cannot be read or compiled is reported (message box
  // "Script Error") and the main loop is asked to end. False then.
  bool Compile(const Core::String& path);
  // Compiles Lua text (never a precompiled chunk) under that chunk name and
  // runs it, as LoadFile does with a file's text.
  void LoadText(std::string_view text, const char* chunkName);
  // Runs the source's compiled chunk in this script's thread. A script
  // that runs another's chunk is no longer the loaded script of its own
  // file (its name no longer lends it as that file).
  void RunCompiledChunk(const LuaScript& source);

  bool IsNotStarted() const { return started_ != 1; }
  // Started, and its main chunk ran to the end without an error: only then
  // does the script take calls.
  bool IsReady() const { return started_ == 1 && !failed_; }
  bool IsRemoved() const { return removed_ != 0; }
  // Inside a call now (its chunk, a hook, or a call a hook made): a chunk
  // run in the thread then would resume a running thread.
  bool IsBusy() const;

  lua_State* GetThread() const { return thread_; }
  const Core::String& GetFileName() const { return fileName_; }
  const std::vector<std::uint8_t>& GetChunk() const { return chunk_; }
  std::uint32_t GetChunkSize() const { return static_cast<std::uint32_t>(chunk_.size()); }

  // Sets a global of the script's own (the object pushed, or nil for null).
  void SetGlobalObject(const char* name, Core::Object* object);

  // Calls the global function name with the arguments the caller pushed on
  // the thread (argCount of them) and drops its results. Errors are
  // reported and dropped; a missing function is no error. False when
  // nothing ran to the end.
  // Unless requireReady is false, only a ready script is called; a script
  // whose chunk failed or yielded is never called.
  bool CallFunction(const char* name, int argCount, bool requireReady = true);
  // As CallFunction on a ready script, but the call's first resultCount
  // results stay on the thread (nil for those it did not give) when it
  // answers true; the caller pops them.
  bool CallForResults(const char* name, int argCount, int resultCount);
  bool HasFailed() const { return failed_; }

  void MarkRemoved() { removed_ = 1; }

private:
  void Resume();
  bool CompileText(std::string_view text, const std::string& chunkName, std::string& error);

  lua_State* thread_ = nullptr;
  int threadReference_ = LUA_NOREF;
  std::uint32_t started_ = 0;
  std::uint8_t removed_ = 0;
  bool failed_ = false;
  bool compileFailed_ = false;
  std::vector<std::uint8_t> chunk_;
  Core::String fileName_;
};

namespace Lua {

// The main interpreter state; null in the game, so no script ever runs.
extern lua_State* MainState;
// Every script in creation order.
extern std::vector<LuaScript*> Scripts;

// ---- What the bindings give the glue ----------------------------------------
// The glue knows no table of the layers above it: the bindings hand it, at
// start-up, what making a main state and showing an object to a script
// take. Without them a main state has the plain libraries only and an
// object shows itself (Core::Object::PushToScript).
struct Bindings {
  // Adds every binding table to the known classes; called again for each
  // main state, so it must be idempotent.
  void (*addClasses)() = nullptr;
  // Pushes an engine object under its script class; the number of values
  // pushed (none when the object has no class).
  int (*pushObject)(lua_State* state, Core::Object* object) = nullptr;
  // Sets the main state's globals that name no object (the HUD).
  void (*setGlobals)(lua_State* state) = nullptr;
};
void SetBindings(const Bindings& bindings);

// A new script appended to Scripts; null while there is no main state.
LuaScript* CreateScript();
LuaScript* FindScript(const Core::String& path);
// Takes a script of the list out of it and deletes it; others are left alone.
void RemoveScript(LuaScript* script);
// Whether the pointer names a script of the list (an owner may outlive its
// script when the main state is closed first).
bool IsLiveScript(const LuaScript* script);

// Makes the main state: the libraries that cannot reach files or
// processes (base without dofile/loadfile and with text-only loadstring,
// string, table, math, coroutine), the binding tables registered so far
// and plain CreatePoint, CreateVector and CreateColor (a script library may
// replace them). Returns MainState.
lua_State* OpenMainState();
// Deletes every script and closes the main state.
void CloseMainState();
// Opens the libraries above on any state.
void OpenSafeLibraries(lua_State* state);

// The path of a script file under the game's scripts folder, or false for a
// name that is not a plain file name there (empty, a separator, "..").
bool ScriptPath(const Core::String& fileName, Core::String& path);

// ---- Reports --------------------------------------------------------------
// Errors of hooks and calls go here (default: standard error). Tests
// capture them.
using ErrorSink = std::function<void(std::string_view message)>;
void SetErrorSink(ErrorSink sink);
void ReportError(std::string_view message);
// Instructions one entry into the scripts (a hook, a main chunk) may run.
void SetInstructionBudget(std::uint64_t instructions);

// ---- Value converters -------------------------------------------------------
// Non-table values give the defaults (0, 0) and (0, 0, 0, 1); a field that
// is not a number counts as 0. Nothing here raises a script error.
Math::Vector2D GetVector2D(lua_State* state, int index);
Math::Vector2D GetPoint2D(lua_State* state, int index);
Math::Color GetColor(lua_State* state, int index);
// Strict forms for arguments: false unless the value is a table whose
// fields are all numbers.
bool ReadVector2D(lua_State* state, int index, Math::Vector2D& out);
bool ReadColor(lua_State* state, int index, Math::Color& out);
// Push a table made by the global CreateVector / CreatePoint / CreateColor
// with the fields set; answer its stack index. When the constructor is
// missing or gives no table, a plain table with the fields and "className"
// is pushed instead.
int PushVector2D(lua_State* state, double x, double y);
int PushPoint2D(lua_State* state, double x, double y);
int PushColor(lua_State* state, double r, double g, double b, double a);
// A field of the value at index read with its metamethods, protected: false
// (nothing pushed) when the read raised an error; else the value is pushed.
bool GetFieldProtected(lua_State* state, int index, const char* name);

// ---- Property accessors (setters take the new value at index 3) ------------
int GetFloatProperty(lua_State* state, void* field);
int SetFloatProperty(lua_State* state, void* field);
int GetBoolProperty(lua_State* state, void* field);
int SetBoolProperty(lua_State* state, void* field);
int GetIntProperty(lua_State* state, void* field);
int SetIntProperty(lua_State* state, void* field);

// Copies values of one thread onto another; the number pushed on to.
// first != 0: from index first + 2 to the top; first == 0: the last count
// values (or 1 .. count when count reaches the top).
int CopyValues(lua_State* from, lua_State* to, int first, int count);

// The "ObjectFunction" protocol on a script: (name, result count, args...)
// on state; answers the number of results pushed on state.
int CallObjectFunction(lua_State* state, LuaScript* script);

}  // namespace Lua

/*
 * Runs each script on its own Lua thread, made from one main state, with private globals that fall
 * back to the shared ones. Text is compiled on the thread, dumped so that other scripts can load
 * it, and resumed once to run its main chunk; later calls are protected calls on the same thread.
 * Entry brackets these runs: it bounds nesting, restarts the instruction count and delays the
 * release of threads. The main state must be open before a script is created, and scripts are
 * removed before it closes.
 */
#include "halvex/script/Halvex_Script.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "halvex/Halvex_GameFolder.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "pal/PAL_OutsideFile.h"
#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"

lua_State* Lua::MainState = nullptr;
std::vector<LuaScript*> Lua::Scripts;

namespace {
namespace script_local {

// Script files are small; a larger one is refused instead of read whole.
constexpr std::uintmax_t kMaxScriptFileBytes = 16u << 20;
// Calls from one script into another (hooks that call ObjectFunction that
// call hooks ...) each take C stack; past this depth they are refused.
constexpr int kMaxNesting = 48;
// Instructions between two hook calls, so use is counted in steps of 1000. With a budget of
// 200,000,000 the 200,001st hook call of an outermost entry raises the error.
constexpr int kHookInterval = 1000;

std::uint64_t instructionBudget = 200'000'000;
std::uint64_t instructionsUsed = 0;
int nesting = 0;
Lua::ErrorSink errorSink;
// Registry references of threads whose scripts were deleted while a call was running. The Entry
// that brings nesting back to 0 releases them.
std::vector<int> pendingReleases;

void CountHook(lua_State* state, lua_Debug* debug) {
  (void)debug;
  if (nesting == 0) return;
  instructionsUsed += kHookInterval;
  // The count is not lowered after the error, so a script that catches it with pcall is stopped
  // again at the next hook call.
  if (instructionsUsed > instructionBudget) {
    luaL_error(state, "script stopped: it ran past its instruction budget");
  }
}

// One entry into the scripts from the engine; the budget is per outermost
// entry.
class Entry {
public:
  // A nested entry keeps the running count, so scripts calling each other share one budget. With
  // 48 entries open the next is refused; it changes no counter, and ok_ tells the destructor to
  // skip the decrement.
  Entry() : ok_(nesting < kMaxNesting) {
    if (!ok_) return;
    if (nesting == 0) instructionsUsed = 0;
    ++nesting;
  }
  ~Entry() {
    if (!ok_) return;
    if (--nesting == 0 && !pendingReleases.empty() && Lua::MainState) {
      for (int reference : pendingReleases) luaL_unref(Lua::MainState, LUA_REGISTRYINDEX, reference);
      pendingReleases.clear();
    }
  }
  bool Ok() const { return ok_; }

private:
  bool ok_;
};

// Leaves the value on the stack for the caller to remove. The text is copied because Lua may
// collect it once it is popped.
std::string TopMessage(lua_State* state) {
  const char* text = lua_tostring(state, -1);
  return text ? std::string(text) : std::string("(error object is not a string)");
}

// For scripts that cannot be loaded or started: the user sees the message and the program is asked
// to quit. Errors in later calls go to ReportError instead, and the game goes on.
void ShowScriptError(const std::string& message) {
  PAL::ShowMessageBox("Script Error", message, PAL::kIconError, PAL::kButtonOK);
  PAL::PostQuit();
}

// The chunk writer: appends every piece to the buffer.
int ChunkWriter(lua_State* state, const void* data, std::size_t size, void* buffer) {
  (void)state;
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(buffer);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
  return 0;
}

struct ChunkSource {
  const std::vector<std::uint8_t>* bytes;
  bool given;
};

// The chunk reader: the whole chunk in one piece.
const char* ChunkReader(lua_State* state, void* data, std::size_t* size) {
  (void)state;
  auto* source = static_cast<ChunkSource*>(data);
  // A null piece of size 0 tells lua_load that the chunk is over, so the second request has to end
  // here.
  if (source->given || source->bytes->empty()) {
    *size = 0;
    return nullptr;
  }
  source->given = true;
  *size = source->bytes->size();
  return reinterpret_cast<const char*>(source->bytes->data());
}

// loadstring for scripts: text only, since the interpreter does not check
// precompiled chunks and a crafted one corrupts memory.
int SafeLoadString(lua_State* state) {
  std::size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  const char* name = luaL_optstring(state, 2, text);
  if (length > 0 && text[0] == LUA_SIGNATURE[0]) {
    lua_pushnil(state);
    lua_pushstring(state, "precompiled chunks are not accepted");
    return 2;
  }
  if (luaL_loadbuffer(state, text, length, name) == 0) return 1;
  // The error message is on top; nil goes in below it, so the script receives nil, message.
  lua_pushnil(state);
  lua_insert(state, -2);
  return 2;
}

// PushMade calls these by name through the globals of the thread it pushes to. A script finds them
// through its __index and may define its own version.
const char kDefaultConstructors[] =
    "function CreatePoint() return { className = \"Point2D\", X = 0, Y = 0 } end\n"
    "function CreateVector() return { className = \"Vector2D\", X = 0, Y = 0 } end\n"
    "function CreateColor() return { className = \"Color\", R = 0, G = 0, B = 0, A = 1 } end\n";

// Protected table read: (table, key) -> value.
int GetTableField(lua_State* state) {
  // Called under lua_pcall, so an error raised by an __index metamethod comes back as a status.
  lua_gettable(state, 1);
  return 1;
}

std::unordered_set<const LuaScript*> liveScripts;
Lua::Bindings bindings;

int PushObjectOf(lua_State* state, Core::Object* object) {
  return bindings.pushObject ? bindings.pushObject(state, object) : object->PushToScript(state);
}

// Calls the global function `name` of thread on the argCount values on its
// top. When it runs, its resultCount results are left on top; otherwise the
// stack is set back to below the arguments. A missing function is no error;
// a failed call and a call too deep are reported.
bool CallGlobal(lua_State* thread, const char* name, int argCount, int resultCount) {
  // Height 5 with 2 arguments gives base 3. The function is then moved to slot 4, below the
  // arguments in 5 and 6, and the results start at slot 4.
  const int base = lua_gettop(thread) - argCount;
  Entry entry;
  if (!entry.Ok()) {
    lua_settop(thread, base);
    Lua::ReportError(std::string(name) + ": not called, scripts call each other too deeply");
    return false;
  }
  if (!Lua::GetFieldProtected(thread, LUA_GLOBALSINDEX, name) || !lua_isfunction(thread, -1)) {
    lua_settop(thread, base);
    return false;
  }
  lua_insert(thread, base + 1);
  // The script may lead to its own deletion; only locals are used after
  // the call (the thread itself outlives the call, see the destructor).
  if (lua_pcall(thread, argCount, resultCount, 0) != 0) {
    Lua::ReportError(std::string(name) + ": " + TopMessage(thread));
    lua_settop(thread, base);
    return false;
  }
  return true;
}

}  // namespace script_local
}  // namespace

// ---- LuaScript --------------------------------------------------------------------------

LuaScript::LuaScript() {
  using namespace script_local;
  lua_State* main = Lua::MainState;
  if (!main) return;
  lua_checkstack(main, 100);
  thread_ = lua_newthread(main);
  // luaL_ref takes the thread off the main stack, and the registry reference is then what keeps it
  // from being collected.
  threadReference_ = luaL_ref(main, LUA_REGISTRYINDEX);
  lua_checkstack(thread_, 100);
  // Own globals that fall back to the shared ones.
  lua_newtable(thread_);
  // The metatable of the new globals. Its __index is the shared table, so a name the script lacks
  // is read from there, while an assignment stays in the script's own table.
  lua_newtable(thread_);
  lua_pushvalue(thread_, LUA_GLOBALSINDEX);
  lua_setfield(thread_, -2, "__index");
  lua_setmetatable(thread_, -2);
  // Done after __index has taken the old globals, since this replaces what LUA_GLOBALSINDEX stands
  // for. Chunks loaded on the thread from now on get the new table as their environment.
  lua_replace(thread_, LUA_GLOBALSINDEX);
  lua_sethook(thread_, CountHook, LUA_MASKCOUNT, kHookInterval);
  // The main state maps the thread to its script.
  lua_pushlightuserdata(main, thread_);
  lua_pushlightuserdata(main, this);
  lua_rawset(main, LUA_GLOBALSINDEX);
}

LuaScript::~LuaScript() {
  using namespace script_local;
  lua_State* main = Lua::MainState;
  if (!main || !thread_) return;
  // Removes the thread's entry from the main state's map, so that it cannot lead to a deleted
  // script.
  lua_pushlightuserdata(main, thread_);
  lua_pushnil(main);
  lua_rawset(main, LUA_GLOBALSINDEX);
  // A script deleted from inside a call may be the one running: its thread
  // stays referenced until the outermost call has returned.
  if (nesting > 0) {
    pendingReleases.push_back(threadReference_);
  } else {
    luaL_unref(main, LUA_REGISTRYINDEX, threadReference_);
  }
  thread_ = nullptr;
}

void LuaScript::Resume() {
  using namespace script_local;
  // Set before the outcome is known; failed_ is what marks a start that went wrong.
  started_ = 1;
  if (!thread_) {
    failed_ = true;
    return;
  }
  Entry entry;
  if (!entry.Ok()) {
    failed_ = true;
    lua_settop(thread_, 0);
    Lua::ReportError("script not started: scripts call each other too deeply");
    return;
  }
  // Resumes the function that compiling or loading left on top. After a failed compile an error
  // string lies there instead, so the resume fails too and sets failed_, while compileFailed_
  // prevents a second message box.
  const int status = lua_resume(thread_, 0);
  if (status == 0) {
    // Drops whatever the main chunk returned, so later calls begin on an empty stack.
    lua_settop(thread_, 0);
    return;
  }
  // A thread that yielded or failed cannot take calls again.
  failed_ = true;
  if (status == LUA_YIELD) {
    ShowScriptError(Core::ToStdString(fileName_) + ": the script's main chunk yielded");
  } else if (!compileFailed_) {
    ShowScriptError(TopMessage(thread_));
  }
}

// On success the compiled function stays on top for Resume and its dump replaces chunk_. On
// failure the stack is as before and error holds the message.
bool LuaScript::CompileText(std::string_view text, const std::string& chunkName, std::string& error) {
  using namespace script_local;
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
    error = chunkName + ": precompiled chunks are not accepted";
    return false;
  }
  // A first line starting with '#' is skipped, as the interpreter's own
  // file loader does.
  std::size_t start = 0;
  if (!text.empty() && text[0] == '#') {
    start = text.find('\n');
    if (start == std::string_view::npos) start = text.size();
  }
  if (luaL_loadbuffer(thread_, text.data() + start, text.size() - start, chunkName.c_str()) != 0) {
    error = TopMessage(thread_);
    lua_pop(thread_, 1);
    return false;
  }
  std::vector<std::uint8_t> dump;
  // lua_dump does not pop the function, so the same one can be resumed afterwards.
  lua_dump(thread_, ChunkWriter, &dump);
  chunk_ = std::move(dump);
  return true;
}

bool LuaScript::Compile(const Core::String& path) {
  using namespace script_local;
  // Emptied first, so a failed compile leaves no chunk; RunCompiledChunk recognises a failed
  // source by that.
  chunk_.clear();
  compileFailed_ = false;
  if (!thread_) return false;
  const std::string file = Core::ToStdString(path);
  std::string error;
  {
    std::string text;
    if (PAL::ReadOutsideFile(file, kMaxScriptFileBytes, text, PAL::OversizeFile::Refuse, &error)) {
      // The "@" makes Lua treat the chunk name as a file name in its messages.
      if (CompileText(text, "@" + file, error)) return true;
    }
  }
  compileFailed_ = true;
  // The resume that follows finds this message instead of a function.
  lua_pushstring(thread_, error.c_str());
  ShowScriptError(error);
  return false;
}

void LuaScript::LoadText(std::string_view text, const char* chunkName) {
  using namespace script_local;
  chunk_.clear();
  compileFailed_ = false;
  if (!thread_) return;
  std::string error;
  if (!CompileText(text, chunkName ? chunkName : "=script", error)) {
    compileFailed_ = true;
    lua_pushstring(thread_, error.c_str());
    ShowScriptError(error);
  }
  Resume();
}

void LuaScript::LoadFile(const Core::String& path) {
  if (path.empty()) return;
  fileName_ = path;
  // The result can be ignored, because Resume marks the script as failed when no function was left
  // for it.
  Compile(path);
  Resume();
}

void LuaScript::RunCompiledChunk(const LuaScript& source) {
  using namespace script_local;
  if (!thread_) return;
  compileFailed_ = false;
  if (source.chunk_.empty()) {
    // The source did not compile and has said so already.
    started_ = 1;
    failed_ = true;
    return;
  }
  ChunkSource reader{&source.chunk_, false};
  // The function gets this thread's globals, so two scripts running the same chunk keep separate
  // variables. On failure the message stays on top for Resume, as in Compile.
  if (lua_load(thread_, ChunkReader, &reader, "loaded_chunk") != 0) {
    compileFailed_ = true;
    ShowScriptError(TopMessage(thread_));
  }
  if (&source != this) {
    // The copy lets a further script load from this one after the source is gone. Clearing the
    // name keeps FindScript from returning this script for a file it loaded earlier.
    chunk_ = source.chunk_;
    fileName_.clear();
  }
  Resume();
}

bool LuaScript::IsBusy() const {
  if (!thread_) return false;
  lua_Debug frame;
  // Level 0 exists while a function is on the thread's call stack, so this also covers a script in
  // the middle of a call.
  return lua_status(thread_) == LUA_YIELD || lua_getstack(thread_, 0, &frame) != 0;
}

void LuaScript::SetGlobalObject(const char* name, Core::Object* object) {
  if (!thread_) return;
  const int top = lua_gettop(thread_);
  // Engine classes that do not push themselves (players, input devices,
  // physics objects, GUI controls) get their own table all the same.
  if (!object || script_local::PushObjectOf(thread_, object) <= 0) {
    // Goes back to the recorded height in case something was pushed, then sets nil, so the global
    // does not keep an older object.
    lua_settop(thread_, top);
    lua_pushnil(thread_);
  }
  // Keeps one value whatever the push left: with top 2, slot 3 stays and anything above it goes.
  lua_settop(thread_, top + 1);
  lua_setfield(thread_, LUA_GLOBALSINDEX, name);
}

bool LuaScript::CallFunction(const char* name, int argCount, bool requireReady) {
  using namespace script_local;
  // The call may delete this script, so the thread is held in a local and no member is read after
  // CallGlobal. The arguments must already be on the thread, and they are removed on failure as
  // well.
  lua_State* thread = thread_;
  if (!thread) return false;
  const int base = lua_gettop(thread) - argCount;
  // Without requireReady only a failed script is turned away.
  if (requireReady ? !IsReady() : failed_) {
    lua_settop(thread, base);
    return false;
  }
  const bool ran = CallGlobal(thread, name, argCount, 0);
  lua_settop(thread, base);
  return ran;
}

bool LuaScript::CallForResults(const char* name, int argCount, int resultCount) {
  using namespace script_local;
  lua_State* thread = thread_;
  if (!thread) return false;
  const int base = lua_gettop(thread) - argCount;
  if (!IsReady() || resultCount < 0 || !lua_checkstack(thread, resultCount + 4)) {
    lua_settop(thread, base);
    return false;
  }
  // On true the caller must read and pop resultCount values; on false nothing is left above base.
  return CallGlobal(thread, name, argCount, resultCount);
}

void Lua::SetBindings(const Bindings& given) { script_local::bindings = given; }

// ---- The script list --------------------------------------------------------------------

LuaScript* Lua::CreateScript() {
  using namespace script_local;
  if (!MainState) return nullptr;
  auto* script = new (__FILE__, __LINE__) LuaScript();
  Scripts.push_back(script);
  liveScripts.insert(script);
  return script;
}

bool Lua::IsLiveScript(const LuaScript* script) {
  // Looks the pointer up without following it, so a pointer to a deleted script can be passed.
  return script != nullptr && script_local::liveScripts.count(script) != 0;
}

LuaScript* Lua::FindScript(const Core::String& path) {
  for (LuaScript* script : Scripts) {
    if (script->GetFileName() == path) return script;
  }
  return nullptr;
}

void Lua::RemoveScript(LuaScript* script) {
  using namespace script_local;
  auto it = std::find(Scripts.begin(), Scripts.end(), script);
  // A script not in the list, such as one already removed, is left alone.
  if (it == Scripts.end()) return;
  script->MarkRemoved();
  // Taken out of both the list and the set before the delete, so neither FindScript nor
  // IsLiveScript can return it during destruction.
  Scripts.erase(it);
  liveScripts.erase(script);
  delete script;
}

bool Lua::ScriptPath(const Core::String& fileName, Core::String& path) {
  // Accepts bare file names only: "a.lua" is joined to the scripts folder, "..\a.lua" is refused
  // and path stays unchanged.
  if (fileName.empty() || fileName.find('/') != Core::String::npos || fileName.find('\\') != Core::String::npos ||
      fileName == "." || fileName == ".." || fileName.find('\0') != Core::String::npos) {
    return false;
  }
  path = Core::ToCoreString(PAL::ResolvePath(Core::ToStdString(Halvex::GameFolder::Get()) +
                                             "\\Resources\\Scripts\\" + Core::ToStdString(fileName)));
  return true;
}

// ---- Main state -------------------------------------------------------------------------------

void Lua::OpenSafeLibraries(lua_State* state) {
  using namespace script_local;
  // The io, os, package and debug libraries are not opened. The base library still brings in file
  // loaders, so the removal below has to come after this loop.
  const luaL_Reg libraries[] = {{"", luaopen_base},           {LUA_TABLIBNAME, luaopen_table},
                                {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}};
  for (const luaL_Reg& library : libraries) {
    lua_pushcfunction(state, library.func);
    lua_pushstring(state, library.name);
    lua_call(state, 1, 0);
  }
  // Nothing that reads files or takes precompiled chunks.
  for (const char* name : {"dofile", "loadfile", "load"}) {
    lua_pushnil(state);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
  }
  lua_pushcfunction(state, SafeLoadString);
  lua_setfield(state, LUA_GLOBALSINDEX, "loadstring");
}

lua_State* Lua::OpenMainState() {
  using namespace script_local;
  if (MainState) return MainState;
  lua_State* state = luaL_newstate();
  if (!state) return nullptr;
  OpenSafeLibraries(state);
  // Added classes come before the registration and globals after it, so setGlobals works on a
  // state that has its classes.
  if (bindings.addClasses) bindings.addClasses();
  RegisterScriptClasses(state);
  if (bindings.setGlobals) bindings.setGlobals(state);
  luaL_loadbuffer(state, kDefaultConstructors, sizeof(kDefaultConstructors) - 1, "=constructors");
  lua_call(state, 0, 0);
  // Published last: until here CreateScript returns null, so no script can be made on a state that
  // is half set up.
  MainState = state;
  return state;
}

void Lua::CloseMainState() {
  using namespace script_local;
  while (!Scripts.empty()) RemoveScript(Scripts.back());
  // No release is needed for these, since lua_close frees the threads along with the state.
  pendingReleases.clear();
  ReleaseScriptMade();
  while (!Scripts.empty()) RemoveScript(Scripts.back());
  if (MainState) lua_close(MainState);
  MainState = nullptr;
}

// ---- Reports ----------------------------------------------------------------------------------

void Lua::SetErrorSink(ErrorSink sink) { script_local::errorSink = std::move(sink); }

void Lua::ReportError(std::string_view message) {
  using namespace script_local;
  if (errorSink) {
    errorSink(message);
    return;
  }
  // The length is passed because a string_view need not end in a zero byte.
  std::fprintf(stderr, "script: %.*s\n", static_cast<int>(message.size()), message.data());
}

void Lua::SetInstructionBudget(std::uint64_t instructions) { script_local::instructionBudget = instructions; }

// ---- Converters -------------------------------------------------------------------------------

bool Lua::GetFieldProtected(lua_State* state, int index, const char* name) {
  using namespace script_local;
  // A relative index would shift with the pushes below, so it is made absolute: at height 5, -1
  // becomes 5 - 1 + 1 = 5. Pseudo-indices such as LUA_GLOBALSINDEX lie at or below
  // LUA_REGISTRYINDEX and pass unchanged.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
  if (!lua_checkstack(state, 4)) return false;
  lua_pushcfunction(state, GetTableField);
  lua_pushvalue(state, index);
  lua_pushstring(state, name);
  if (lua_pcall(state, 2, 1, 0) != 0) {
    lua_pop(state, 1);
    return false;
  }
  // One value is on top now, nil if the field does not exist. After false nothing has been added.
  return true;
}

namespace {
namespace script_local {

bool NumberField(lua_State* state, int index, const char* name, double& out) {
  if (!Lua::GetFieldProtected(state, index, name)) return false;
  // A numeric string counts as a number, so "12" reads as 12. A missing or non-numeric field sets
  // out to 0, while a failed lookup leaves it alone.
  const bool ok = lua_type(state, -1) == LUA_TNUMBER || lua_isnumber(state, -1);
  out = ok ? lua_tonumber(state, -1) : 0.0;
  lua_pop(state, 1);
  return ok;
}

int Absolute(lua_State* state, int index) {
  return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(state) + index + 1 : index;
}

bool ReadFields(lua_State* state, int index, const char* const* names, double* values, int count) {
  index = Absolute(state, index);
  if (lua_type(state, index) != LUA_TTABLE) return false;
  bool all = true;
  // NumberField stands left of &&, so the remaining fields are read even after one has failed.
  for (int i = 0; i < count; ++i) all = NumberField(state, index, names[i], values[i]) && all;
  return all;
}

const char* const kXY[] = {"X", "Y"};
const char* const kRGBA[] = {"R", "G", "B", "A"};

int PushMade(lua_State* state, const char* constructor, const char* className, const char* const* names,
             const double* values, int count) {
  lua_checkstack(state, 6);
  const int base = lua_gettop(state);
  bool made = false;
  // Uses the constructor the thread sees, so the table carries whatever a script's own version
  // adds. If it is missing, fails or returns no table, a plain table with className takes its
  // place.
  if (Lua::GetFieldProtected(state, LUA_GLOBALSINDEX, constructor) && lua_isfunction(state, -1)) {
    made = lua_pcall(state, 0, 1, 0) == 0 && lua_type(state, -1) == LUA_TTABLE;
  }
  if (!made) {
    lua_settop(state, base);
    lua_newtable(state);
    lua_pushstring(state, "className");
    lua_pushstring(state, className);
    lua_rawset(state, -3);
  }
  for (int i = 0; i < count; ++i) {
    lua_pushstring(state, names[i]);
    lua_pushnumber(state, values[i]);
    lua_rawset(state, -3);
  }
  // The index of the new table, not a count of results: with 3 values on the stack before, it is
  // 4.
  return lua_gettop(state);
}

}  // namespace script_local
}  // namespace

Math::Vector2D Lua::GetVector2D(lua_State* state, int index) {
  using namespace script_local;
  double v[2] = {0, 0};
  // The result is ignored, so a value that is no table gives (0, 0). ReadVector2D is the strict
  // form, which returns false and leaves out unchanged.
  ReadFields(state, index, kXY, v, 2);
  return Math::Vector2D(ToF32(v[0]), ToF32(v[1]));
}

Math::Vector2D Lua::GetPoint2D(lua_State* state, int index) { return GetVector2D(state, index); }

Math::Color Lua::GetColor(lua_State* state, int index) {
  using namespace script_local;
  double v[4] = {0, 0, 0, 1};
  // Only a value that is no table gives opaque black outright; from a table the fields that can be
  // read are used.
  if (!ReadFields(state, index, kRGBA, v, 4) && lua_type(state, Absolute(state, index)) != LUA_TTABLE) {
    return Math::Color{0.0f, 0.0f, 0.0f, 1.0f};
  }
  return Math::Color{ToF32(v[0]), ToF32(v[1]), ToF32(v[2]), ToF32(v[3])};
}

bool Lua::ReadVector2D(lua_State* state, int index, Math::Vector2D& out) {
  using namespace script_local;
  double v[2];
  if (!ReadFields(state, index, kXY, v, 2)) return false;
  out = Math::Vector2D(ToF32(v[0]), ToF32(v[1]));
  return true;
}

bool Lua::ReadColor(lua_State* state, int index, Math::Color& out) {
  using namespace script_local;
  double v[4];
  if (!ReadFields(state, index, kRGBA, v, 4)) return false;
  out = Math::Color{ToF32(v[0]), ToF32(v[1]), ToF32(v[2]), ToF32(v[3])};
  return true;
}

int Lua::PushVector2D(lua_State* state, double x, double y) {
  using namespace script_local;
  const double v[2] = {x, y};
  return PushMade(state, "CreateVector", "Vector2D", kXY, v, 2);
}

int Lua::PushPoint2D(lua_State* state, double x, double y) {
  using namespace script_local;
  const double v[2] = {x, y};
  return PushMade(state, "CreatePoint", "Point2D", kXY, v, 2);
}

int Lua::PushColor(lua_State* state, double r, double g, double b, double a) {
  using namespace script_local;
  const double v[4] = {r, g, b, a};
  return PushMade(state, "CreateColor", "Color", kRGBA, v, 4);
}

// ---- Property accessors -------------------------------------------------------------------

int Lua::GetFloatProperty(lua_State* state, void* field) {
  lua_pushnumber(state, *static_cast<float*>(field));
  return 1;
}
int Lua::SetFloatProperty(lua_State* state, void* field) {
  // The new value is in slot 3; one that is not a number leaves the field as it was.
  if (lua_isnumber(state, 3)) *static_cast<float*>(field) = ToF32(lua_tonumber(state, 3));
  return 0;
}
int Lua::GetBoolProperty(lua_State* state, void* field) {
  lua_pushboolean(state, *static_cast<std::uint8_t*>(field) != 0);
  return 1;
}
// Lua's truth rule applies: only nil and false, or no value, store 0, so the number 0 stores 1.
int Lua::SetBoolProperty(lua_State* state, void* field) {
  *static_cast<std::uint8_t*>(field) = lua_toboolean(state, 3) ? 1 : 0;
  return 0;
}
int Lua::GetIntProperty(lua_State* state, void* field) {
  lua_pushnumber(state, *static_cast<std::int32_t*>(field));
  return 1;
}
int Lua::SetIntProperty(lua_State* state, void* field) {
  if (lua_isnumber(state, 3)) *static_cast<std::int32_t*>(field) = ToI32(lua_tonumber(state, 3));
  return 0;
}

// ---- Copying between threads --------------------------------------------------------------

int Lua::CopyValues(lua_State* from, lua_State* to, int first, int count) {
  using namespace script_local;
  // Taken before anything is pushed. When from and to are one thread, the copies land above top
  // and are not copied again.
  const int top = lua_gettop(from);
  if (!lua_checkstack(to, top + 1)) return 0;
  int begin = 1;
  int end = 0;
  if (first != 0) {
    if (top <= 1) return 0;
    // first = 1 starts at slot 3, past the function name and result count that CallObjectFunction
    // has in slots 1 and 2.
    begin = first + 2;
    end = top;
  } else if (count > 0 && count < top) {
    // The topmost values: top 6 and count 2 give slots 5 and 6.
    begin = top - count + 1;
    end = top;
  } else if (count > 0) {
    begin = 1;
    end = count;
  }
  // Counts only what reached the target. Functions, threads and tables of other classes are
  // skipped by continue, and the values after them move down one place.
  int pushed = 0;
  for (int i = begin; i <= end && i <= top; ++i) {
    switch (lua_type(from, i)) {
      case LUA_TNIL:
        lua_pushnil(to);
        break;
      case LUA_TBOOLEAN:
        lua_pushboolean(to, lua_toboolean(from, i));
        break;
      case LUA_TLIGHTUSERDATA:
        lua_pushlightuserdata(to, lua_touserdata(from, i));
        break;
      case LUA_TNUMBER:
        lua_pushnumber(to, lua_tonumber(from, i));
        break;
      case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(from, i, &length);
        lua_pushlstring(to, text, length);
        break;
      }
      case LUA_TTABLE: {
        if (!GetFieldProtected(from, i, "className")) continue;
        const char* name = lua_type(from, -1) == LUA_TSTRING ? lua_tostring(from, -1) : nullptr;
        // Copied before the pop, after which Lua may collect the string.
        const std::string className = name ? name : "";
        lua_pop(from, 1);
        // Rebuilt on the target from its numbers, so the two scripts do not share one table and
        // other fields are not carried over.
        if (className == "Point2D" || className == "Vector2D") {
          double v[2] = {0, 0};
          ReadFields(from, i, kXY, v, 2);
          if (className == "Point2D") {
            PushPoint2D(to, v[0], v[1]);
          } else {
            PushVector2D(to, v[0], v[1]);
          }
        } else if (className == "Color") {
          double v[4] = {0, 0, 0, 1};
          ReadFields(from, i, kRGBA, v, 4);
          PushColor(to, v[0], v[1], v[2], v[3]);
        } else {
          continue;
        }
        break;
      }
      case LUA_TUSERDATA: {
        // Under the class it had on `from`: a handle pushed under a class
        // other than its object's own (a body's "Forces") keeps its table.
        if (CopyUserdata(from, i, to) <= 0) continue;
        break;
      }
      default:
        continue;
    }
    ++pushed;
  }
  return pushed;
}

int Lua::CallObjectFunction(lua_State* state, LuaScript* script) {
  using namespace script_local;
  if (lua_gettop(state) < 1 || !lua_isstring(state, 1)) return 0;
  // The liveness test must come first, because IsReady follows the pointer.
  if (!IsLiveScript(script) || !script->IsReady()) return 0;
  lua_State* thread = script->GetThread();
  int count = 0;
  // A missing or non-numeric count means no results; the limit of 200 bounds the stack space asked
  // for below.
  if (lua_gettop(state) >= 2 && lua_isnumber(state, 2)) count = static_cast<int>(std::clamp<std::int64_t>(TruncateNumber(lua_tonumber(state, 2)), 0, 200));
  Entry entry;
  if (!entry.Ok()) {
    ReportError("ObjectFunction: not called, scripts call each other too deeply");
    return 0;
  }
  if (!lua_checkstack(thread, count + 4)) return 0;
  const int base = lua_gettop(thread);
  // The arguments first: when the script calls its own object, thread and
  // state are one stack and the function must not be among them.
  const int args = CopyValues(state, thread, 1, 0);
  if (!GetFieldProtected(thread, LUA_GLOBALSINDEX, lua_tostring(state, 1)) || !lua_isfunction(thread, -1)) {
    lua_settop(thread, base);
    return 0;
  }
  lua_insert(thread, base + 1);
  if (lua_pcall(thread, args, count, 0) != 0) {
    ReportError(std::string("ObjectFunction: ") + TopMessage(thread));
    lua_settop(thread, base);
    return 0;
  }
  // On a shared stack the results already lie on top, where Lua takes them from.
  if (thread == state) return count;
  // Results are taken from the top of the thread. Those that cannot be copied are left out, so
  // pushed may be less than count.
  const int pushed = CopyValues(thread, state, 0, count);
  lua_settop(thread, base);
  return pushed;
}

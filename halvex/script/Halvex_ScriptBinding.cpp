/*
 * Shows engine objects, collision objects and C++ values to Lua as userdata whose metatables are
 * built from ScriptClass tables. Object and collision handles own nothing: each holds a pointer
 * and a serial, and is accepted only while a live map still pairs the two; destruction hooks
 * remove the pair. Values live inside their userdata and are destroyed by the garbage collector. A
 * script's method call enters through a dispatcher, which checks the receiver, runs the bound
 * function and raises its failure as a Lua error. One mutex guards the maps, serials and
 * script-made set; refusal texts and the no-effect flag are per thread.
 */
#include "halvex/script/Halvex_ScriptBinding.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Lua {

namespace {
namespace binding_local {

// Marks the metatables of this layer (their "__hvxkind" field), so a
// userdata of another library is never read as one of ours.
const char kObjectKind = 'o';
const char kValueKind = 'v';
const char kSlotsKind = 's';

// The mark is the address of the constant; its character is never read. A class flagged both value
// and slots counts as a value, the same order RegisterScriptClass and PropertyReceiver use.
const char* KindMarkOf(const ScriptClass& scriptClass) {
  if (scriptClass.value) return &kValueKind;
  return scriptClass.slots ? &kSlotsKind : &kObjectKind;
}

// The pointer may dangle once the object dies, so it must not be followed before IsLiveSlots has
// matched the serial.
struct SlotsHandle {
  Collision2D::ScriptSlots* object;
  std::uint64_t serial;
};

// Stands in front of a value in the same userdata block. A null destroy means there is nothing to
// finalise, and ToValue then refuses the block.
struct ValueHeader {
  void (*destroy)(void*);
  ValueCopy copy;
  std::size_t size;
};
// Header size rounded up to a multiple of the strictest fundamental alignment. With a 24-byte
// header and an alignment of 16 this is (24 + 15) / 16 * 16 = 32, so the value starts 32 bytes
// into the block.
constexpr std::size_t kValueOffset = (sizeof(ValueHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                     alignof(std::max_align_t);

// Live objects that were handed to scripts, with the serial their handles
// carry. An object leaves when its destructor runs; a new object at the
// same address gets a new serial, so old handles stay dead.
std::mutex liveMutex;
std::unordered_map<const Core::Object*, std::uint64_t> liveObjects;
// Copy of liveObjects.size() that the destruction hook can read without the lock.
std::atomic<std::size_t> liveCount{0};
// Shared by both live maps and guarded by liveMutex. Counting from 1 leaves 0 free to mean "no
// serial", as PushNullObject and LiveSlotsSerial use it.
std::uint64_t nextSerial = 1;

// Objects marked by MarkScriptMade and not yet adopted; ReleaseScriptMade deletes those still here
// that nobody counts a reference to. Guarded by liveMutex.
std::unordered_set<Core::Object*> scriptMade;

// The same for collision objects handed to scripts (main thread only, as
// the collision library is, but under the same lock for simplicity).
std::unordered_map<const Collision2D::ScriptSlots*, std::uint64_t> liveSlots;
std::atomic<std::size_t> liveSlotsCount{0};

void ForgetSlots(const Collision2D::ScriptSlots* object) {
  // While no collision object is tracked, a destructor gets by without touching the mutex.
  if (liveSlotsCount.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(liveMutex);
  if (liveSlots.erase(object) != 0) liveSlotsCount.store(liveSlots.size(), std::memory_order_release);
}

std::uint64_t SlotsSerialOf(Collision2D::ScriptSlots* object) {
  // The static initialiser installs the hook once, before the first object enters the map, so no
  // tracked object can die unseen.
  static const bool hooked = (Collision2D::ScriptSlots::SetDestroyedHook(&ForgetSlots), true);
  (void)hooked;
  std::lock_guard<std::mutex> lock(liveMutex);
  // An object already tracked keeps its serial, so all handles to it agree and stay valid
  // together.
  auto [it, added] = liveSlots.try_emplace(object, 0);
  if (added) {
    it->second = nextSerial++;
    liveSlotsCount.store(liveSlots.size(), std::memory_order_release);
  }
  return it->second;
}

bool IsLiveSlots(const SlotsHandle& handle) {
  std::lock_guard<std::mutex> lock(liveMutex);
  // The address alone would not do: if an object with serial 5 dies and another at the same
  // address is given 9, a handle still carrying 5 finds the entry but fails the comparison.
  auto it = liveSlots.find(handle.object);
  return it != liveSlots.end() && it->second == handle.serial;
}

void ForgetObject(const Core::Object* object) {
  // Skipping scriptMade here too is sound because MarkScriptMade tracks an object before inserting
  // it: with nothing tracked, that set is empty as well.
  if (liveCount.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(liveMutex);
  // Without this, ReleaseScriptMade would later delete an object that is already gone.
  scriptMade.erase(const_cast<Core::Object*>(object));
  if (liveObjects.erase(object) != 0) liveCount.store(liveObjects.size(), std::memory_order_release);
}

std::uint64_t SerialOf(Core::Object* object) {
  static const bool hooked = (Core::SetObjectDestroyedHook(&ForgetObject), true);
  (void)hooked;
  std::lock_guard<std::mutex> lock(liveMutex);
  auto [it, added] = liveObjects.try_emplace(object, 0);
  if (added) {
    it->second = nextSerial++;
    liveCount.store(liveObjects.size(), std::memory_order_release);
  }
  return it->second;
}

bool IsLive(const ObjectHandle& handle) {
  std::lock_guard<std::mutex> lock(liveMutex);
  // A null object is never entered in the map, so a handle from PushNullObject is never live.
  auto it = liveObjects.find(handle.object);
  return it != liveObjects.end() && it->second == handle.serial;
}

// Written by ArgumentError and read when a negative result is turned into a Lua error. The next
// refusal on the same thread overwrites it.
thread_local char argumentError[256];
// Set by NoEffect; reading it through TakeNoEffect also clears it.
thread_local bool noEffect = false;

// The kind mark of the metatable of the userdata at index, or null.
const void* KindOf(lua_State* state, int index) {
  // A light userdata has a different type and is refused here. The field is read raw so that no
  // metamethod runs, and the stack is left as it was found.
  if (lua_type(state, index) != LUA_TUSERDATA) return nullptr;
  if (!lua_getmetatable(state, index)) return nullptr;
  lua_pushstring(state, "__hvxkind");
  lua_rawget(state, -2);
  const void* kind = lua_touserdata(state, -1);
  lua_pop(state, 2);
  return kind;
}

// The kind mark of the metatable on top of the stack.
const void* KindOfMetatable(lua_State* state) {
  // Leaves the metatable on the stack for the caller to set or pop.
  if (!lua_istable(state, -1)) return nullptr;
  lua_pushstring(state, "__hvxkind");
  lua_rawget(state, -2);
  const void* kind = lua_touserdata(state, -1);
  lua_pop(state, 1);
  return kind;
}

// Runs a bound method on its receiver and turns what went wrong into a Lua
// error naming the method: an exception from the engine, or an argument
// the method refused.
template <typename Call>
int CallRecord(lua_State* state, const MethodRecord* record, Call call) {
  int results = 0;
  bool failed = false;
  try {
    results = call();
  } catch (...) {
    failed = true;
  }
  // Raised only after the handler has ended: luaL_error leaves by longjmp, which must not jump out
  // of a catch block with the exception still in hand.
  if (failed) return luaL_error(state, "%s: the engine could not carry it out", record->name);
  if (results < 0) return luaL_error(state, "%s: %s", record->name, argumentError);
  return results;
}

int Dispatch(lua_State* state) {
  const auto* record = static_cast<const MethodRecord*>(lua_touserdata(state, lua_upvalueindex(1)));
  Core::Object* self = ToObject(state, 1);
  if (!self) {
    return luaL_error(state, "%s: needs a live engine object as receiver (call it as object:%s(...))", record->name,
                      record->name);
  }
  // With the receiver gone the bound function finds its arguments from index 1: for object:Name(3,
  // 4) it sees 3 at index 1 and 4 at index 2. Property accessors differ, as they keep the receiver
  // on the stack.
  lua_remove(state, 1);
  // Drops a flag left by an earlier call, so that one found set afterwards belongs to this method.
  TakeNoEffect();
  return CallRecord(state, record, [&] { return record->function(state, self); });
}

int DispatchValue(lua_State* state) {
  const auto* record = static_cast<const MethodRecord*>(lua_touserdata(state, lua_upvalueindex(1)));
  // The class name travels as a second upvalue because ToValue accepts a value of exactly one
  // class, whereas object handles are checked for kind and liveness only.
  const char* className = lua_tostring(state, lua_upvalueindex(2));
  void* self = ToValue(state, 1, className);
  if (!self) return luaL_error(state, "%s: needs a %s as receiver (call it as value:%s(...))", record->name, className, record->name);
  lua_remove(state, 1);
  return CallRecord(state, record, [&] { return record->valueFunction(state, self); });
}

int DispatchSlots(lua_State* state) {
  const auto* record = static_cast<const MethodRecord*>(lua_touserdata(state, lua_upvalueindex(1)));
  Collision2D::ScriptSlots* self = ToSlots(state, 1);
  if (!self) {
    return luaL_error(state, "%s: needs a live collision object as receiver (call it as object:%s(...))", record->name,
                      record->name);
  }
  lua_remove(state, 1);
  TakeNoEffect();
  // The function receives the collision object as a void pointer made from a ScriptSlots pointer,
  // so it must cast back to ScriptSlots before going to a derived type.
  return CallRecord(state, record, [&] { return record->valueFunction(state, self); });
}

// The receiver of a property access, or null.
void* PropertyReceiver(lua_State* state, const ScriptClass& scriptClass) {
  if (scriptClass.value) return ToValue(state, 1, scriptClass.name);
  if (scriptClass.slots) return ToSlots(state, 1);
  // Classes that are neither value nor slots have no property receiver, so a property access on
  // them ends in the "needs a live" error.
  return nullptr;
}

const PropertyRecord* FindProperty(const ScriptClass& scriptClass, const char* name) {
  if (!name) return nullptr;
  for (const PropertyRecord& property : scriptClass.properties) {
    if (std::strcmp(property.name, name) == 0) return &property;
  }
  return nullptr;
}

// __index of a class with properties: methods first, then fields.
int IndexWithProperties(lua_State* state) {
  lua_settop(state, 2);
  lua_pushvalue(state, 2);
  // Upvalue 1 is the method table. It is searched first, so a method hides a property of the same
  // name.
  lua_rawget(state, lua_upvalueindex(1));
  if (!lua_isnil(state, -1)) return 1;
  lua_pop(state, 1);
  const auto* scriptClass = static_cast<const ScriptClass*>(lua_touserdata(state, lua_upvalueindex(2)));
  // The type is tested first because lua_tostring would turn a number key into a string in place
  // and could then match a property name.
  const PropertyRecord* property =
      lua_type(state, 2) == LUA_TSTRING ? FindProperty(*scriptClass, lua_tostring(state, 2)) : nullptr;
  // No result reads as nil in the script, so an unknown name or a property without a getter is not
  // an error, unlike in NewIndexWithProperties.
  if (!property || !property->get) return 0;
  void* self = PropertyReceiver(state, *scriptClass);
  if (!self) return luaL_error(state, "%s: needs a live %s", lua_tostring(state, 2), scriptClass->name);
  int results = 0;
  bool failed = false;
  try {
    results = property->get(state, self);
  } catch (...) {
    failed = true;
  }
  if (failed) return luaL_error(state, "%s: the engine could not carry it out", property->name);
  if (results < 0) return luaL_error(state, "%s: %s", property->name, argumentError);
  return results;
}

int NewIndexWithProperties(lua_State* state) {
  // Fixes the layout setters rely on: receiver at 1, field name at 2, new value at 3, with nil
  // there if it was missing.
  lua_settop(state, 3);
  const auto* scriptClass = static_cast<const ScriptClass*>(lua_touserdata(state, lua_upvalueindex(1)));
  const PropertyRecord* property =
      lua_type(state, 2) == LUA_TSTRING ? FindProperty(*scriptClass, lua_tostring(state, 2)) : nullptr;
  if (!property || !property->set) return luaL_error(state, "%s has no field to set by that name", scriptClass->name);
  void* self = PropertyReceiver(state, *scriptClass);
  if (!self) return luaL_error(state, "%s: needs a live %s", property->name, scriptClass->name);
  TakeNoEffect();
  int results = 0;
  bool failed = false;
  try {
    results = property->set(state, self);
  } catch (...) {
    failed = true;
  }
  if (failed) return luaL_error(state, "%s: the engine could not carry it out", property->name);
  if (results < 0) return luaL_error(state, "%s: %s", property->name, argumentError);
  // Lua ignores what __newindex returns, so a setter's result count matters only when it is
  // negative.
  return 0;
}

int DestroyValue(lua_State* state) {
  if (KindOf(state, 1) != &kValueKind) return 0;
  auto* header = static_cast<ValueHeader*>(lua_touserdata(state, 1));
  if (header->destroy) header->destroy(reinterpret_cast<char*>(header) + kValueOffset);
  // Marks the value as finalised: a second run does nothing, and ToValue refuses it from now on.
  header->destroy = nullptr;
  return 0;
}

int HandleToString(lua_State* state) {
  // The pointer comes from ToObject, so the handle of a dead object prints a null pointer instead
  // of its old address.
  lua_pushfstring(state, "%s: %p", luaL_optstring(state, lua_upvalueindex(1), "object"), ToObject(state, 1));
  return 1;
}

int SlotsEquals(lua_State* state) {
  // Each push makes a new userdata, so two handles to one object are equal only through this
  // function. A dead handle equals no other handle, though Lua finds it equal to itself without
  // asking here.
  Collision2D::ScriptSlots* a = ToSlots(state, 1);
  lua_pushboolean(state, a != nullptr && a == ToSlots(state, 2));
  return 1;
}

int HandleEquals(lua_State* state) {
  // Works as SlotsEquals does. Table keys are compared raw and never reach __eq, so two handles to
  // one object are two different keys.
  Core::Object* a = ToObject(state, 1);
  lua_pushboolean(state, a != nullptr && a == ToObject(state, 2));
  return 1;
}

}  // namespace binding_local
}  // namespace

std::vector<const ScriptClass*>& ScriptClasses() {
  // Built on first use, so classes can be added during static initialisation. Only pointers are
  // kept; a class must outlive its place in the list.
  static std::vector<const ScriptClass*> classes;
  return classes;
}

void AddScriptClass(const ScriptClass* scriptClass) {
  for (const ScriptClass* known : ScriptClasses()) {
    // Sameness is by address, which makes repeated calls harmless. Two different classes of one
    // name are both kept, and FindScriptClass gives the one added first.
    if (known == scriptClass) return;
  }
  ScriptClasses().push_back(scriptClass);
}

const ScriptClass* FindScriptClass(std::string_view name) {
  for (const ScriptClass* known : ScriptClasses()) {
    if (name == known->name) return known;
  }
  return nullptr;
}

void RegisterScriptClass(lua_State* state, const ScriptClass& scriptClass) {
  using namespace binding_local;
  // For a name that is already registered this pushes the existing table, so registering again
  // refills it in place and handles made earlier keep their metatable.
  luaL_newmetatable(state, scriptClass.name);
  lua_pushstring(state, "__hvxkind");
  lua_pushlightuserdata(state, const_cast<char*>(KindMarkOf(scriptClass)));
  lua_rawset(state, -3);
  // Scripts may not reach or replace the metatable.
  lua_pushstring(state, scriptClass.name);
  // CopyUserdata reads the class name back from this field to find the metatable on another state.
  lua_setfield(state, -2, "__metatable");
  lua_newtable(state);
  for (const MethodRecord& record : scriptClass.methods) {
    // The closure keeps the address of the record, not a copy, so the class and its method records
    // must stay in place as long as the state can call them.
    lua_pushlightuserdata(state, const_cast<MethodRecord*>(&record));
    if (scriptClass.value) {
      lua_pushstring(state, scriptClass.name);
      lua_pushcclosure(state, DispatchValue, 2);
    } else if (scriptClass.slots) {
      lua_pushcclosure(state, DispatchSlots, 1);
    } else {
      lua_pushcclosure(state, Dispatch, 1);
    }
    lua_setfield(state, -2, record.name);
  }
  if (!scriptClass.properties.empty()) {
    lua_pushlightuserdata(state, const_cast<ScriptClass*>(&scriptClass));
    // Takes the method table as upvalue 1 and the class as upvalue 2, leaving the closure where
    // the table was. The setfield for __index below therefore stores the closure for a class with
    // properties and the plain method table for one without.
    lua_pushcclosure(state, IndexWithProperties, 2);
    lua_pushlightuserdata(state, const_cast<ScriptClass*>(&scriptClass));
    lua_pushcclosure(state, NewIndexWithProperties, 1);
    lua_setfield(state, -3, "__newindex");
  }
  lua_setfield(state, -2, "__index");
  lua_pushstring(state, scriptClass.name);
  lua_pushcclosure(state, HandleToString, 1);
  lua_setfield(state, -2, "__tostring");
  if (scriptClass.value) {
    lua_pushcfunction(state, DestroyValue);
    lua_setfield(state, -2, "__gc");
  } else {
    // One function for every class of a kind: Lua compares two handles
    // only when both carry the same __eq.
    const char* key = scriptClass.slots ? "halvex.slotsequals" : "halvex.equals";
    // Lua 5.1 makes a new closure at each lua_pushcfunction, and two of them are not equal even
    // for the same C function. Keeping one in the registry lets handles of different classes share
    // it.
    lua_getfield(state, LUA_REGISTRYINDEX, key);
    if (lua_isnil(state, -1)) {
      lua_pop(state, 1);
      lua_pushcfunction(state, scriptClass.slots ? SlotsEquals : HandleEquals);
      lua_pushvalue(state, -1);
      lua_setfield(state, LUA_REGISTRYINDEX, key);
    }
    lua_setfield(state, -2, "__eq");
  }
  lua_pop(state, 1);
}

namespace {
namespace binding_local {

// The metatable of a class, built on first use when the state does not
// have it yet (a class without a table gets one without methods).
void PushMetatable(lua_State* state, const char* name, bool value, bool slots = false) {
  luaL_getmetatable(state, name);
  // A table found under the name is returned whatever its kind, which is why the callers check
  // KindOfMetatable before using it.
  if (!lua_isnil(state, -1)) return;
  lua_pop(state, 1);
  const ScriptClass* known = FindScriptClass(name);
  // A known class of another kind is passed over, since its dispatchers would expect a different
  // userdata layout.
  if (known && known->value == value && known->slots == slots) {
    RegisterScriptClass(state, *known);
  } else {
    // A local is enough here: with no methods or properties no closure keeps its address, and Lua
    // copies the name.
    const ScriptClass bare{name, {}, value, slots};
    RegisterScriptClass(state, bare);
  }
  luaL_getmetatable(state, name);
}

}  // namespace binding_local
}  // namespace

void RegisterScriptClasses(lua_State* state) {
  for (const ScriptClass* scriptClass : ScriptClasses()) RegisterScriptClass(state, *scriptClass);
}

namespace {
// A handle of that class for the object (null for one that holds none).
int PushHandle(lua_State* state, Core::Object* object, std::uint64_t serial, const char* scriptClass) {
  using namespace binding_local;
  auto* handle = static_cast<ObjectHandle*>(lua_newuserdata(state, sizeof(ObjectHandle)));
  handle->object = object;
  handle->serial = serial;
  PushMetatable(state, scriptClass, false);
  if (KindOfMetatable(state) != &kObjectKind) {
    // The name is taken by something else: a handle that takes no calls.
    lua_pop(state, 1);
    return 1;
  }
  lua_setmetatable(state, -2);
  return 1;
}
}  // namespace

int PushObject(lua_State* state, Core::Object* object, const char* scriptClass) {
  // The handle does not keep the object alive and has no __gc, so collecting it leaves the object
  // untouched.
  if (!object) {
    lua_pushnil(state);
    return 1;
  }
  return PushHandle(state, object, binding_local::SerialOf(object), scriptClass);
}

// Unlike PushObject with null, which pushes nil, this pushes a userdata of the class; ToObject
// gives null for it, so a method call on it raises the receiver error.
int PushNullObject(lua_State* state, const char* scriptClass) { return PushHandle(state, nullptr, 0, scriptClass); }

int PushSlots(lua_State* state, Collision2D::ScriptSlots* object, const char* scriptClass) {
  using namespace binding_local;
  if (!object) {
    lua_pushnil(state);
    return 1;
  }
  auto* handle = static_cast<SlotsHandle*>(lua_newuserdata(state, sizeof(SlotsHandle)));
  handle->object = object;
  handle->serial = SlotsSerialOf(object);
  PushMetatable(state, scriptClass, false, true);
  if (KindOfMetatable(state) != &kSlotsKind) {
    lua_pop(state, 1);
    return 1;
  }
  lua_setmetatable(state, -2);
  return 1;
}

std::uint64_t LiveSlotsSerial(const Collision2D::ScriptSlots* object) {
  using namespace binding_local;
  std::lock_guard<std::mutex> lock(liveMutex);
  auto it = liveSlots.find(object);
  // Only looks up: an object never handed to a script gives 0 and is not tracked by asking.
  return it == liveSlots.end() ? 0 : it->second;
}

Collision2D::ScriptSlots* ToSlots(lua_State* state, int index) {
  using namespace binding_local;
  if (KindOf(state, index) != &kSlotsKind) return nullptr;
  if (lua_objlen(state, index) != sizeof(SlotsHandle)) return nullptr;
  const auto* handle = static_cast<const SlotsHandle*>(lua_touserdata(state, index));
  return IsLiveSlots(*handle) ? handle->object : nullptr;
}

void MarkScriptMade(Core::Object* object) {
  using namespace binding_local;
  if (!object) return;
  // Must come before the lock below, because SerialOf takes the same non-recursive mutex.
  SerialOf(object);  // tracked from now on, so its death is seen
  std::lock_guard<std::mutex> lock(liveMutex);
  scriptMade.insert(object);
}

bool AdoptScriptMade(Core::Object* object) {
  using namespace binding_local;
  std::lock_guard<std::mutex> lock(liveMutex);
  // True for the first adopter only; from then on ReleaseScriptMade leaves the object alone.
  return scriptMade.erase(object) != 0;
}

void ReleaseScriptMade() {
  using namespace binding_local;
  // The set is emptied into this list under the lock and the objects are deleted after it is
  // released, since each destructor calls ForgetObject, which locks the same mutex.
  std::vector<Core::Object*> left;
  {
    std::lock_guard<std::mutex> lock(liveMutex);
    left.assign(scriptMade.begin(), scriptMade.end());
    scriptMade.clear();
  }
  // A counted object is held by something that did not adopt it; it is
  // left to that holder.
  for (Core::Object* object : left) {
    if (object->GetReferenceCount() == 0) delete object;
  }
}

Core::Object* ToObject(lua_State* state, int index) {
  using namespace binding_local;
  if (KindOf(state, index) != &kObjectKind) return nullptr;
  if (lua_objlen(state, index) != sizeof(ObjectHandle)) return nullptr;
  const auto* handle = static_cast<const ObjectHandle*>(lua_touserdata(state, index));
  // Liveness holds for the moment of the check only; the lock is released before the caller uses
  // the pointer.
  return IsLive(*handle) ? handle->object : nullptr;
}

bool IsLiveObject(const Core::Object* object) {
  using namespace binding_local;
  if (!object) return false;
  std::lock_guard<std::mutex> lock(liveMutex);
  // Knows only objects that were pushed or marked as script-made: a living object that never met a
  // script gives false.
  return liveObjects.count(object) != 0;
}

void* PushValue(lua_State* state, std::size_t size, const char* scriptClass, void (*destroy)(void*), ValueCopy copy) {
  using namespace binding_local;
  // The bytes behind the header are raw memory. The caller must construct the value at the
  // returned address before the block can be collected, or pass a null destroy as CopyUserdata
  // does.
  auto* header = static_cast<ValueHeader*>(lua_newuserdata(state, kValueOffset + size));
  header->destroy = nullptr;
  header->copy = copy;
  header->size = size;
  PushMetatable(state, scriptClass, true);
  if (KindOfMetatable(state) != &kValueKind) {
    lua_pop(state, 1);
    return reinterpret_cast<char*>(header) + kValueOffset;  // unreachable as a value: never finalised
  }
  lua_setmetatable(state, -2);
  header->destroy = destroy;
  return reinterpret_cast<char*>(header) + kValueOffset;
}

void* ToValue(lua_State* state, int index, const char* scriptClass) {
  using namespace binding_local;
  if (KindOf(state, index) != &kValueKind) return nullptr;
  lua_getmetatable(state, index);
  // Comparing metatables ties the value to one class, so a value of another class is refused even
  // if its size is equal. An unregistered name gives nil here and never matches.
  luaL_getmetatable(state, scriptClass);
  const bool same = lua_rawequal(state, -1, -2) != 0;
  lua_pop(state, 2);
  if (!same) return nullptr;
  auto* header = static_cast<ValueHeader*>(lua_touserdata(state, index));
  if (!header->destroy) return nullptr;  // already finalised
  return reinterpret_cast<char*>(header) + kValueOffset;
}

int CopyUserdata(lua_State* from, int index, lua_State* to) {
  using namespace binding_local;
  const void* kind = KindOf(from, index);
  if (kind != &kObjectKind && kind != &kSlotsKind && kind != &kValueKind) return 0;
  // The class name stands in the metatable's __metatable field (set when
  // the metatable was built); the same name finds, or builds, the class's
  // metatable on the other state.
  lua_getmetatable(from, index);
  lua_pushstring(from, "__metatable");
  lua_rawget(from, -2);
  const std::string name = lua_type(from, -1) == LUA_TSTRING ? lua_tostring(from, -1) : "";
  lua_pop(from, 2);
  if (name.empty() || !lua_checkstack(to, 4)) return 0;
  if (kind == &kObjectKind) {
    Core::Object* object = ToObject(from, index);
    // The copy is a second handle to the same object under the same serial, so both go dead
    // together. A dead source pushes nothing and answers 0.
    return object ? PushObject(to, object, name.c_str()) : 0;
  }
  if (kind == &kSlotsKind) {
    Collision2D::ScriptSlots* object = ToSlots(from, index);
    return object ? PushSlots(to, object, name.c_str()) : 0;
  }
  const void* source = ToValue(from, index, name.c_str());
  if (!source) return 0;
  const auto* header = reinterpret_cast<const ValueHeader*>(static_cast<const char*>(source) - kValueOffset);
  // A value class without a copy function cannot cross to another state.
  if (!header->copy) return 0;
  // Destroy stays null until the copy is done. If copying throws, the finaliser finds a null
  // destroy and does not run on a half-built value.
  void* block = PushValue(to, header->size, name.c_str(), nullptr, nullptr);
  if (KindOf(to, -1) != &kValueKind) {
    // The name stands for another kind on that state: nothing to copy into.
    lua_pop(to, 1);
    return 0;
  }
  header->copy(block, source);
  auto* copied = reinterpret_cast<ValueHeader*>(static_cast<char*>(block) - kValueOffset);
  copied->destroy = header->destroy;
  copied->copy = header->copy;
  return 1;
}

int ArgumentError(const char* format, ...) {
  using namespace binding_local;
  va_list args;
  va_start(args, format);
  // Longer texts are cut to 255 characters. The dispatchers put the method name in front: "needs a
  // number" refused by a method Move is reported as "Move: needs a number".
  std::vsnprintf(argumentError, sizeof(argumentError), format, args);
  va_end(args);
  return kArgumentError;
}

bool NoEffect() {
  using namespace binding_local;
  noEffect = true;
  // The answer is false whatever the flag was before, so it can stand directly in a return
  // statement.
  return false;
}

bool TakeNoEffect() {
  using namespace binding_local;
  const bool was = noEffect;
  noEffect = false;
  return was;
}

std::int64_t TruncateNumber(double value) {
  // NaN fails every comparison, so without this test it would reach the cast, which is undefined
  // for it.
  if (std::isnan(value)) return 0;
  // The literal rounds to 2^63 as a double, one more than the largest int64, hence >= and not >.
  // Out-of-range values are clamped because casting them is undefined: 1e300 gives the maximum,
  // while 2.9 gives 2 and -2.9 gives -2.
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

Core::String ToCoreString(lua_State* state, int index) {
  std::size_t length = 0;
  // A number is accepted, but Lua turns it into a string in place on the stack, which would
  // confuse lua_next if index is a key being traversed. Other non-string types give an empty
  // string.
  const char* text = lua_tolstring(state, index, &length);
  return text ? Core::String(text, length) : Core::String();
}

void PushString(lua_State* state, const Core::String& text) { lua_pushlstring(state, text.data(), text.size()); }

int Nothing(lua_State* state, Core::Object* receiver) {
  (void)state;
  (void)receiver;
  return 0;
}

}  // namespace Lua

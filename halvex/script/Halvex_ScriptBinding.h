#pragma once
// How engine classes are shown to scripts. An object reaches a script as a
// full userdata holding a handle (the object pointer, then a serial) whose
// metatable is registered under the class's script name; its __index holds
// one C closure per method of the class's table.
//
// Every closure checks its receiver before it touches the pointer: the
// userdata must carry a metatable of this layer, the object must still be
// alive (a destroyed object's handles go dead, even when a new object takes
// its address), and it must be of the class the method was written for.
// The receiver is then removed, so the method sees its first argument at
// index 1, as every method of the tables expects.
//
// Methods are small functions over a typed object, most generated from the
// member they forward to (Forward<&Class::Member>): the argument count is
// checked against the member's parameters, each argument is read by its
// type, the result pushed by its type. A method answers its result count,
// or kArgumentError after SetArgumentError, which becomes a script error
// once the method's frame is gone.

#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "collision2d/Collision_ScriptSlots.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "halvex/script/Halvex_Script.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Lua {

constexpr int kArgumentError = -1;

// A method of a script table: the receiver, already checked to be a live
// object, and the state with the receiver removed.
using MethodFunction = int (*)(lua_State* state, Core::Object* self);

// A method of a value class: the receiver is the value the userdata holds.
using ValueFunction = int (*)(lua_State* state, void* self);

struct MethodRecord {
  const char* name;
  MethodFunction function;
  ValueFunction valueFunction = nullptr;
};

using MethodTable = std::vector<MethodRecord>;

// A field a script reads and writes by name (value.top = 3). The getter
// pushes the field and answers 1; the setter finds the new value at index 3
// (the receiver at 1, the name at 2). Both see the receiver as the
// ValueFunctions of the class do.
struct PropertyRecord {
  const char* name;
  ValueFunction get;
  ValueFunction set;
};

// A script class: its name, its methods in table order.
// Value classes hold a copy of a plain value in the userdata itself
// (PushValueCopy) and their methods are ValueFunctions.
// Collision classes (slots) are shown by handles like engine objects, but
// their objects are collision objects (Collision2D::ScriptSlots), not
// Core::Objects; their methods are ValueFunctions over the ScriptSlots
// pointer (TypedSlots).
struct ScriptClass {
  const char* name;
  MethodTable methods;
  bool value = false;
  bool slots = false;
  std::vector<PropertyRecord> properties = {};
};

// Every class the layer knows, in registration order. Adding a class adds
// it to the metatables OpenMainState builds (tables of later layers call
// AddScriptClass from their own registration function).
std::vector<const ScriptClass*>& ScriptClasses();
void AddScriptClass(const ScriptClass* scriptClass);
const ScriptClass* FindScriptClass(std::string_view name);
// Builds the metatables of every known class in the state's registry.
void RegisterScriptClasses(lua_State* state);
// Builds one class's metatable.
void RegisterScriptClass(lua_State* state, const ScriptClass& scriptClass);

// ---- Handles ---------------------------------------------------------------
struct ObjectHandle {
  Core::Object* object;
  std::uint64_t serial;
};

// A collision object under that script class; as for PushObject, the
// handle dies with the object.
int PushSlots(lua_State* state, Collision2D::ScriptSlots* object, const char* scriptClass);
// The serial of a collision object's handles while the object lives and
// has been handed to a script; 0 otherwise. A holder of the pointer may
// keep the serial to learn later whether that same object is still there.
std::uint64_t LiveSlotsSerial(const Collision2D::ScriptSlots* object);
// The live collision object of the handle at index, or null.
Collision2D::ScriptSlots* ToSlots(lua_State* state, int index);
template <class T>
T* ToSlotsAs(lua_State* state, int index) {
  return dynamic_cast<T*>(ToSlots(state, index));
}

// Pushes the object under the metatable of that script class (nil for a
// null object). The pushed handle stays valid while the object lives.
int PushObject(lua_State* state, Core::Object* object, const char* scriptClass);
// A handle of that script class that holds no object: the answer of a
// method whose table promises a handle even when it has no object to give
// (every call through it is refused, as through a dead handle).
int PushNullObject(lua_State* state, const char* scriptClass);
// The live object of the handle at index, or null (not a handle of this
// layer, or its object is gone).
Core::Object* ToObject(lua_State* state, int index);
// True while the object, once handed to a script, is alive (false for one
// never handed to a script).
bool IsLiveObject(const Core::Object* object);
template <class T>
T* ToObjectAs(lua_State* state, int index) {
  return dynamic_cast<T*>(ToObject(state, index));
}

// Objects a script made (clones) that nothing owns yet. Only these may be
// handed to an owner by a script (AddManagedObject); adopting one takes it
// off the list, and false means the object is not one.
// Whatever takes such an object (a layer, a list of managed objects) must
// adopt it. Those never adopted are deleted when the main state closes.
void MarkScriptMade(Core::Object* object);
bool AdoptScriptMade(Core::Object* object);
void ReleaseScriptMade();

// Value userdata: a copy of a plain value owned by the script (destroyed
// with the userdata). ToValue answers null unless the userdata carries that
// class's metatable.
// A value pushed with a copy function can be copied to another state
// (CopyValue); one without stays where it was made.
using ValueCopy = void (*)(void* to, const void* from);
void* PushValue(lua_State* state, std::size_t size, const char* scriptClass, void (*destroy)(void*),
                ValueCopy copy = nullptr);
void* ToValue(lua_State* state, int index, const char* scriptClass);
template <class T>
T* PushValueCopy(lua_State* state, const T& value, const char* scriptClass) {
  void* block = PushValue(
      state, sizeof(T), scriptClass, [](void* p) { static_cast<T*>(p)->~T(); },
      [](void* to, const void* from) { new (to) T(*static_cast<const T*>(from)); });
  return new (block) T(value);
}

// Pushes on `to` what the userdata at index of `from` is, under the same
// script class: a live object's or collision object's handle, or a copy of
// a copyable value. Answers 1, or 0 (nothing pushed) for a dead handle, a
// userdata of no class of this layer, or a value without a copy.
int CopyUserdata(lua_State* from, int index, lua_State* to);

// ---- Errors ------------------------------------------------------------------
// Records the message of a kArgumentError answer.
int ArgumentError(const char* format, ...);
// An argument that makes the method do nothing (an object argument that is
// no live object, a table argument that is no table): the reader calls
// NoEffect, the method then answers 0 instead of an error.
bool NoEffect();
bool TakeNoEffect();

// ---- Argument readers -----------------------------------------------------------
// A number truncated toward zero as a 64-bit value (NaN gives 0, values
// past the range saturate); casts to narrower unsigned types then wrap.
std::int64_t TruncateNumber(double value);
inline std::uint32_t ToU32(double value) { return static_cast<std::uint32_t>(TruncateNumber(value)); }
inline std::int32_t ToI32(double value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateNumber(value)));
}
inline float ToF32(double value) {
  // Out of range gives infinity, as the narrowing does on this platform,
  // but defined.
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
Core::String ToCoreString(lua_State* state, int index);
void PushString(lua_State* state, const Core::String& text);

// Reads argument i as T; false (with the error set) when it is of the
// wrong kind. Objects read as pointers: nil is refused here (use explicit
// wrappers where null is an answer).
template <class T, class = void>
struct Arg;

template <class T>
struct Arg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Read(lua_State* state, int i, T& out) {
    if (!lua_isnumber(state, i)) return ArgumentError("argument %d: number expected", i) && false;
    out = static_cast<T>(std::is_same_v<T, float> ? ToF32(lua_tonumber(state, i)) : lua_tonumber(state, i));
    return true;
  }
};
template <class T>
struct Arg<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool Read(lua_State* state, int i, T& out) {
    if (!lua_isnumber(state, i)) return ArgumentError("argument %d: number expected", i) && false;
    out = static_cast<T>(static_cast<std::make_unsigned_t<T>>(TruncateNumber(lua_tonumber(state, i))));
    return true;
  }
};
template <>
struct Arg<bool> {
  static bool Read(lua_State* state, int i, bool& out) {
    out = lua_toboolean(state, i) != 0;
    return true;
  }
};
template <>
struct Arg<Core::String> {
  static bool Read(lua_State* state, int i, Core::String& out) {
    if (!lua_isstring(state, i)) return ArgumentError("argument %d: string expected", i) && false;
    out = ToCoreString(state, i);
    return true;
  }
};
template <>
struct Arg<Math::Vector2D> {
  static bool Read(lua_State* state, int i, Math::Vector2D& out) {
    if (lua_type(state, i) != LUA_TTABLE) return NoEffect();
    if (!ReadVector2D(state, i, out)) return ArgumentError("argument %d: table with numbers X, Y expected", i) && false;
    return true;
  }
};
template <>
struct Arg<Math::Color> {
  static bool Read(lua_State* state, int i, Math::Color& out) {
    if (lua_type(state, i) != LUA_TTABLE) return NoEffect();
    if (!ReadColor(state, i, out)) return ArgumentError("argument %d: table with numbers R, G, B, A expected", i) && false;
    return true;
  }
};
template <class T>
struct Arg<T*, std::enable_if_t<std::is_base_of_v<Core::Object, T>>> {
  static bool Read(lua_State* state, int i, T*& out) {
    out = ToObjectAs<T>(state, i);
    return out != nullptr || NoEffect();
  }
};

// Result pushers.
template <class T, class = void>
struct Result;
template <>
struct Result<bool> {
  static int Push(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
  }
};
template <class T>
struct Result<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static int Push(lua_State* state, T value) {
    lua_pushnumber(state, static_cast<lua_Number>(value));
    return 1;
  }
};
template <>
struct Result<Core::String> {
  static int Push(lua_State* state, const Core::String& value) {
    PushString(state, value);
    return 1;
  }
};
template <>
struct Result<Math::Color> {
  static int Push(lua_State* state, const Math::Color& c) {
    PushColor(state, c.r, c.g, c.b, c.a);
    return 1;
  }
};
// Objects are pushed under their own class (their PushToScript).
template <class T>
struct Result<T*, std::enable_if_t<std::is_base_of_v<Core::Object, T>>> {
  static int Push(lua_State* state, T* object) {
    if (!object) {
      lua_pushnil(state);
      return 1;
    }
    return object->PushToScript(state) > 0 ? 1 : (lua_pushnil(state), 1);
  }
};

// ---- Member traits ---------------------------------------------------------------
template <class M>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Return = R;
  using Args = std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...>;
};
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {};
template <class R, class... A>
struct MemberTraits<R (*)(A...)> {
  using Class = void;
  using Return = R;
  using Args = std::tuple<std::remove_cv_t<std::remove_reference_t<A>>...>;
};

template <class Tuple, std::size_t... I>
bool ReadArgs(lua_State* state, Tuple& args, std::index_sequence<I...>) {
  (void)state;
  (void)args;
  return (Arg<std::tuple_element_t<I, Tuple>>::Read(state, static_cast<int>(I) + 1, std::get<I>(args)) && ...);
}

// The method that forwards to Member of the class named by Member's type
// (or of Self when given: a derived class's table binding a base member
// still checks the receiver against the base).
template <auto Member, class Self = typename MemberTraits<decltype(Member)>::Class>
int Forward(lua_State* state, Core::Object* receiver) {
  using Traits = MemberTraits<decltype(Member)>;
  using Args = typename Traits::Args;
  using Return = std::remove_cv_t<std::remove_reference_t<typename Traits::Return>>;
  constexpr int arity = static_cast<int>(std::tuple_size_v<Args>);
  auto* self = dynamic_cast<Self*>(receiver);
  if (!self) return ArgumentError("receiver is not of this class");
  if (lua_gettop(state) < arity) return 0;
  Args args;
  if (!ReadArgs(state, args, std::make_index_sequence<arity>{})) return TakeNoEffect() ? 0 : kArgumentError;
  if constexpr (std::is_void_v<Return>) {
    std::apply([self](auto&... a) { (self->*Member)(a...); }, args);
    return 0;
  } else {
    return Result<Return>::Push(state, std::apply([self](auto&... a) -> decltype(auto) { return (self->*Member)(a...); }, args));
  }
}

// A method written by hand over a typed receiver: int F(lua_State*, T&).
template <class T, int (*F)(lua_State*, T&)>
int Typed(lua_State* state, Core::Object* receiver) {
  auto* self = dynamic_cast<T*>(receiver);
  if (!self) return ArgumentError("receiver is not of this class");
  return F(state, *self);
}

// The value-class counterpart of Forward: int F(lua_State*, T&).
template <class T, int (*F)(lua_State*, T&)>
int TypedValue(lua_State* state, void* self) {
  return F(state, *static_cast<T*>(self));
}

// The collision-class counterpart: int F(lua_State*, T&) over a live
// collision object of class T.
template <class T, int (*F)(lua_State*, T&)>
int TypedSlots(lua_State* state, void* self) {
  auto* object = dynamic_cast<T*>(static_cast<Collision2D::ScriptSlots*>(self));
  if (!object) return ArgumentError("receiver is not of this class");
  return F(state, *object);
}

// A method that does nothing and answers nothing.
int Nothing(lua_State* state, Core::Object* receiver);

}  // namespace Lua

#pragma once
// What every collision header opens with: the script types the script slots
// name, the stream type of Save and Load, and the script slots themselves.

#include <atomic>

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

// The script slots of every collision object a script can reach. The script
// layer fills them in; until then an object has no script and pushes
// nothing. A base of its own, first in each class's base list, so it shares
// the vtable pointer the classes carry anyway.
class ScriptSlots {
public:
  // Told of every collision object that goes away, so that a script layer
  // holding handles to collision objects can tell dead ones from live ones.
  using DestroyedHook = void (*)(const ScriptSlots*);
  static void SetDestroyedHook(DestroyedHook hook) { destroyedHook.store(hook, std::memory_order_release); }

  ScriptSlots() = default;
  ScriptSlots(const ScriptSlots&) = default;
  ScriptSlots(ScriptSlots&&) = default;
  ScriptSlots& operator=(const ScriptSlots&) = default;
  ScriptSlots& operator=(ScriptSlots&&) = default;
  virtual ~ScriptSlots() {
    if (DestroyedHook hook = destroyedHook.load(std::memory_order_acquire)) hook(this);
  }

  virtual LuaScript* GetScript() { return nullptr; }
  virtual int PushToScript(lua_State*) { return 0; }

private:
  static inline std::atomic<DestroyedHook> destroyedHook{nullptr};
};

}  // namespace Collision2D

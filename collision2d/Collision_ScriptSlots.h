#pragma once
// What every collision header opens with: the script types the script slots
// name, the stream type of Save and Load, and the script slots themselves.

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
  virtual ~ScriptSlots() = default;

  virtual LuaScript* GetScript() { return nullptr; }
  virtual int PushToScript(lua_State*) { return 0; }
};

}  // namespace Collision2D

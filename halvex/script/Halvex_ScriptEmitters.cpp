// The script tables of the particle emitters: one set of entries, under
// the script name of each emitter class.

#include <algorithm>

#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace emitters_local {

// ---- Emitters ----

#define EM(f) &Typed<ParticleEmitter, &f>

// An emitter without a running script answers nothing.
int EmitterObjectFunction(lua_State* state, ParticleEmitter& e) {
  return Lua::CallObjectFunction(state, e.GetLuaScript());
}
int GetPositionAndDirection(lua_State* state, ParticleEmitter& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(t, 1);
  Math::Vector2D position(0.0f, 0.0f), direction(0.0f, 0.0f);
  e.GetPositionAndDirection(Lua::ToF32(t), position, direction);
  Lua::PushPoint2D(state, position.x, position.y);
  Lua::PushVector2D(state, direction.x, direction.y);
  return 2;
}
int EmitterClone(lua_State* state, ParticleEmitter& e) {
  Core::Object* clone = e.Clone();
  if (!clone) return 0;
  Lua::MarkScriptMade(clone);
  if (clone->PushToScript(state) <= 0) return 0;
  return 1;
}
int EmitterRunScript(lua_State* state, ParticleEmitter& e) {
  (void)state;
  e.RunScript();
  return 0;
}
// As for game objects: only an object a script made and no one owns can be
// handed to the emitter, which then releases it.
int EmitterAddManagedObject(lua_State* state, ParticleEmitter& e) {
  if (Top(state) < 2) return 0;
  Core::Object* object = Lua::ToObject(state, 1);
  if (!object || object == &e || !lua_isstring(state, 2)) return 0;
  if (!Lua::AdoptScriptMade(object)) return 0;
  e.AddManagedObject(object, Lua::ToCoreString(state, 2));
  return 0;
}

}  // namespace emitters_local
}  // namespace

const Lua::ScriptClass& EmitterClass(int which) {
  using namespace emitters_local;
  static const std::vector<MethodRecord> records = {
      {"ObjectFunction", EM(EmitterObjectFunction)},
      {"GetPositionAndDirection", EM(GetPositionAndDirection)},
      {"Clone", EM(EmitterClone)},
      {"SetScript", &Forward<&ParticleEmitter::SetScript, ParticleEmitter>},
      {"RunScript", EM(EmitterRunScript)},
      {"AddManagedObject", EM(EmitterAddManagedObject)},
  };
  static const Lua::ScriptClass classes[kEmitterClassCount] = {
      {"ParticleEmitter", records}, {"PointEmitter", records},     {"LineEmitter", records},
      {"CircleEmitter", records},   {"DiskEmitter", records},      {"RectangleEmitter", records},
      {"FilledRectangleEmitter", records},
  };
  return classes[std::clamp(which, 0, kEmitterClassCount - 1)];
}

#undef EM

}  // namespace Halvex::ScriptTables

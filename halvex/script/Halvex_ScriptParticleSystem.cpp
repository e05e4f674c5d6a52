// The script table of the particle system.

#include <algorithm>

#include "halvex/Halvex_Viewport.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace particle_system_local {

// ---- Particle system ----

#define PS(f) &Typed<ParticleSystem, &f>

int ParticleIsInViewport(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 1) return 0;
  // lua_type is stricter than lua_isnumber: a string that reads as a number is not taken as an
  // index, and goes on to the object test below instead.
  if (lua_type(state, 1) == LUA_TNUMBER) return PushBool(state, p.IsInViewport(Lua::ToU32(lua_tonumber(state, 1))));
  if (auto* viewport = Lua::ToObjectAs<Viewport>(state, 1)) return PushBool(state, p.IsInViewport(viewport));
  // An argument that is neither a number nor a viewport gives no answer, which differs from the
  // false given for a viewport the system is not in.
  return 0;
}
int SetEmitter(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 1) return 0;
  // Only an emitter that has been handed to the system goes on to AdoptScriptMade. Any other
  // argument, nil included, leaves the present emitter in place.
  if (auto* emitter = Lua::ToObjectAs<ParticleEmitter>(state, 1)) {
    p.SetEmitter(emitter);
    Lua::AdoptScriptMade(emitter);
  }
  return 0;
}
int GetEmitter(lua_State* state, ParticleSystem& p) {
  ParticleEmitter* emitter = p.GetEmitter();
  // No emitter, or one that can't be pushed, means no return value rather than an explicit nil.
  if (!emitter || emitter->PushToScript(state) <= 0) return 0;
  return 1;
}
int SetGravity(lua_State* state, ParticleSystem& p) {
  // Gravity is taken as one vector table; two loose numbers are ignored and the old gravity stays.
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  p.SetGravity(Lua::GetVector2D(state, 1));
  return 0;
}
int GetGravity(lua_State* state, ParticleSystem& p) { return PushVector(state, p.GetGravity()); }

template <void (ParticleSystem::*Set)(float, float)>
int SetRange(lua_State* state, ParticleSystem& p) {
  // One body serves emission rate, life time, rotation speed and speed. The setter is a template
  // argument, so each record gets a function of its own with the plain signature that Typed is
  // given. Both ends are required; a script can't change just one.
  if (Top(state) < 2) return 0;
  HVX_NUMBER(minimum, 1);
  HVX_NUMBER(maximum, 2);
  (p.*Set)(Lua::ToF32(minimum), Lua::ToF32(maximum));
  return 0;
}
template <float (ParticleSystem::*Minimum)() const, float (ParticleSystem::*Maximum)() const>
int GetRange(lua_State* state, ParticleSystem& p) {
  // The script receives two separate values, the minimum first, as in "local low, high =
  // system:GetEmissionRate()". This is the order SetRange reads them in, so the results can be
  // passed straight back.
  lua_pushnumber(state, (p.*Minimum)());
  lua_pushnumber(state, (p.*Maximum)());
  return 2;
}
template <void (ParticleSystem::*Set)(const Math::Color&, const Math::Color&)>
int SetColorPair(lua_State* state, ParticleSystem& p) {
  // Both tables are checked before the setter runs, so a bad second color leaves the first one
  // unchanged too.
  if (Top(state) < 2 || !lua_istable(state, 1) || !lua_istable(state, 2)) return 0;
  (p.*Set)(Lua::GetColor(state, 1), Lua::GetColor(state, 2));
  return 0;
}
template <const Math::Color& (ParticleSystem::*Get)(int) const>
int GetColorPair(lua_State* state, ParticleSystem& p) {
  // The getter is asked for entry 0 and then entry 1. Each push leaves one table on the stack, and
  // the count returned below has to match those two.
  PushColor(state, (p.*Get)(0));
  PushColor(state, (p.*Get)(1));
  return 2;
}
template <void (ParticleSystem::*Set)(const Math::Vector2D&, const Math::Vector2D&)>
int SetScalePair(lua_State* state, ParticleSystem& p) {
  // The same all-or-nothing rule as for the color pairs, with each scale an X and Y table.
  if (Top(state) < 2 || !lua_istable(state, 1) || !lua_istable(state, 2)) return 0;
  (p.*Set)(Lua::GetVector2D(state, 1), Lua::GetVector2D(state, 2));
  return 0;
}
template <const Math::Vector2D& (ParticleSystem::*Get)(int) const>
int GetScalePair(lua_State* state, ParticleSystem& p) {
  // The pair comes back as two tables, entry 0 first, not as four numbers.
  PushVector(state, (p.*Get)(0));
  PushVector(state, (p.*Get)(1));
  return 2;
}
int Reset(lua_State* state, ParticleSystem& p) {
  (void)state;
  p.Reset();
  return 0;
}
// A warm-up runs the system's update for that long in fixed steps: a
// huge or endless time would hang the engine, so it is capped.
int WarmUp(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(seconds, 1);
  constexpr double kLongestWarmUp = 60.0;
  // Written as a negated comparison so that NaN is caught as well: NaN > 0 is false, so it returns
  // here just like 0 or a negative time.
  if (!(seconds > 0.0)) return 0;
  // The cap is applied while the value is still a double. A request of 90 runs 60 seconds, 2.5
  // stays 2.5, and a number too large for a float is cut to 60 before the cast could overflow.
  p.WarmUp(static_cast<float>(std::min(seconds, kLongestWarmUp)));
  return 0;
}

}  // namespace particle_system_local
}  // namespace

const Lua::ScriptClass& ParticleSystemClass() {
  using namespace particle_system_local;
  using P = ParticleSystem;
  using B = ParticleSystemBase;
  // Built once, on the first call. Records made with Forward name a member function directly,
  // those of the base through B and the system's own through P; records made with PS go through
  // the functions above, which check the arguments themselves or return more than one value. The
  // list passes through DerivedRecords before it is stored, so what scripts can call is the result
  // of that call and not just the names written here.
  static const Lua::ScriptClass scriptClass{
      "ParticleSystem",
      DerivedRecords({
          {"SetSrcBlendFactor", &Forward<&B::SetSrcBlendFactor>},
          {"GetSrcBlendFactor", &Forward<&B::GetSrcBlendFactor>},
          {"SetDstBlendFactor", &Forward<&B::SetDstBlendFactor>},
          {"GetDstBlendFactor", &Forward<&B::GetDstBlendFactor>},
          {"IsInViewport", PS(ParticleIsInViewport)},
          {"SetHUDObject", &Forward<&B::SetHUDObject>},
          {"IsHUDObject", &Forward<&B::IsHUDObject>},
          {"SetUseLocalCoordinates", &Forward<&B::SetUseLocalCoordinates>},
          {"GetUseLocalCoordinates", &Forward<&B::GetUseLocalCoordinates>},
          {"SetEmitter", PS(SetEmitter)},
          {"GetEmitter", PS(GetEmitter)},
          {"SetGravity", PS(SetGravity)},
          {"GetGravity", PS(GetGravity)},
          {"SetEmissionRate", PS(SetRange<&P::SetEmissionRate>)},
          {"GetEmissionRate", PS((GetRange<&P::GetEmissionRateMinimum, &P::GetEmissionRateMaximum>))},
          {"SetRecycleParticles", &Forward<&P::SetRecycleParticles>},
          {"GetRecycleParticles", &Forward<&P::GetRecycleParticles>},
          {"SetDestroyIfNotRecycling", &Forward<&P::SetDestroyIfNotRecycling>},
          {"GetDestroyIfNotRecycling", &Forward<&P::GetDestroyIfNotRecycling>},
          {"SetParticleStartingColor", PS(SetColorPair<&P::SetParticleStartingColor>)},
          {"GetParticleStartingColor", PS(GetColorPair<&P::GetParticleStartingColor>)},
          {"SetParticleEndingColor", PS(SetColorPair<&P::SetParticleEndingColor>)},
          {"GetParticleEndingColor", PS(GetColorPair<&P::GetParticleEndingColor>)},
          {"SetParticleLifeTime", PS(SetRange<&P::SetParticleLifeTime>)},
          {"GetParticleLifeTime", PS((GetRange<&P::GetParticleLifeTimeMinimum, &P::GetParticleLifeTimeMaximum>))},
          {"SetParticleRotationSpeed", PS(SetRange<&P::SetParticleRotationSpeed>)},
          {"GetParticleRotationSpeed",
           PS((GetRange<&P::GetParticleRotationSpeedMinimum, &P::GetParticleRotationSpeedMaximum>))},
          {"SetParticleSpeed", PS(SetRange<&P::SetParticleSpeed>)},
          {"GetParticleSpeed", PS((GetRange<&P::GetParticleSpeedMinimum, &P::GetParticleSpeedMaximum>))},
          {"SetParticleStartingScale", PS(SetScalePair<&P::SetParticleStartingScale>)},
          {"GetParticleStartingScale", PS(GetScalePair<&P::GetParticleStartingScale>)},
          {"SetParticleEndingScale", PS(SetScalePair<&P::SetParticleEndingScale>)},
          {"GetParticleEndingScale", PS(GetScalePair<&P::GetParticleEndingScale>)},
          {"SetParticleDirection", &Forward<&P::SetParticleDirection>},
          {"GetParticleDirection", &Forward<&P::GetParticleDirection>},
          {"Reset", PS(Reset)},
          GameObjectCloneRecord(),
          {"WarmUp", PS(WarmUp)},
      })};
  return scriptClass;
}

#undef PS

}  // namespace Halvex::ScriptTables

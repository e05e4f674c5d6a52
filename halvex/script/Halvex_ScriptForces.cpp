// The script table of a rigid body's set of forces ("Forces").
//
// The set is no object of its own: it lives inside its body, by value. A
// script therefore holds it through a handle to the body, under the
// "Forces" table; the handle dies with the body, so a set is never reached
// after its body is gone. Booleans are answered as the numbers 1 and 0, as
// in every physics table.

#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex::ScriptTables {

using Physics2D::Force;
using Physics2D::Forces;
using Physics2D::RigidBody;

namespace {
namespace forces_local {

int PushFlag(lua_State* state, bool value) {
  lua_pushnumber(state, value ? 1 : 0);
  return 1;
}

// The set belongs to its body for as long as the body lives; pointing it
// at another body would leave its forces acting on a body that may die
// first. Only the set's own body is taken.
int SetBody(lua_State* state, RigidBody& b) {
  if (Top(state) < 1) return 0;
  auto* body = Lua::ToObjectAs<RigidBody>(state, 1);
  if (body == &b) const_cast<Forces&>(b.GetForces()).SetBody(body);
  return 0;
}

int GetBody(lua_State* state, RigidBody& b) { return PushEngineObject(state, b.GetForces().GetBody()); }

int RemoveAllForces(lua_State* state, RigidBody& b) { return PushFlag(state, b.RemoveAllForces()); }

#define FS(f) &Lua::Typed<RigidBody, &f>

// The set a script may hold: that of a live body, whose set it is.
int PushForces(lua_State* state, const Forces& forces) {
  RigidBody* body = forces.GetBody();
  if (!body || &body->GetForces() != &forces) return 0;
  return Lua::PushObject(state, body, "Forces");
}

}  // namespace forces_local
}  // namespace

const Lua::ScriptClass& ForcesClass() {
  using namespace forces_local;
  static const Lua::ScriptClass scriptClass{"Forces",
                                            {
                                                {"SetBody", FS(SetBody)},
                                                {"GetBody", FS(GetBody)},
                                                {"AddForce", FS(BodyAddForce)},
                                                {"RemoveForce", FS(BodyRemoveForce)},
                                                {"RemoveAllForces", FS(RemoveAllForces)},
                                                {"UpdateForces", &Lua::Nothing},
                                            }};
  return scriptClass;
}

void AddForcesScriptClass() {
  using namespace forces_local;
  Forces::SetScriptPusher(&PushForces);
  Lua::AddScriptClass(&ForcesClass());
}

#undef FS

}  // namespace Halvex::ScriptTables

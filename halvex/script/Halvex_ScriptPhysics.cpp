// Script tables of the physics classes: the engine, rigid bodies, mass
// properties (a value the script owns), joints and forces. The physics
// layer does not link the interpreter; its objects are pushed by the
// script layer (PushEngineObject) under the names scripts know them by.
//
// Booleans are answered as the numbers 1 and 0, as the physics tables
// always have; points, vectors and matrices as tables made by the
// script's CreatePoint, CreateVector and CreateMatrix.

#include <algorithm>
#include <cmath>
#include <vector>

#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "math/Math_Matrix3x3.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_Joint.h"
#include "physics2d/Physics2D_MassProperties.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex::ScriptTables {

using Lua::Nothing;
using Lua::Typed;
using Physics2D::Force;
using Physics2D::Joint;
using Physics2D::MassProperties;
using Physics2D::PhysicsEngine;
using Physics2D::RigidBody;

namespace {
namespace physics_local {

// In Lua the number 0 counts as true, so a script has to compare the answer with 1 or 0; "if
// joint:IsActive() then" would be taken in both cases.
int PushFlag(lua_State* state, bool value) {
  lua_pushnumber(state, value ? 1 : 0);
  return 1;
}

// A matrix table from the script's CreateMatrix (a plain table without it).
int PushMatrix(lua_State* state, const Math::Matrix3x3& matrix) {
  // The height is remembered so that one lua_settop can undo whichever of the three steps below
  // failed.
  const int top = Top(state);
  lua_getglobal(state, "CreateMatrix");
  // The order matters: lua_pcall may only run on a function, and its result may only be tested
  // once it has run. A global that is no function, an error message, or a result that is no table
  // each leaves one unwanted value on the stack, which the reset removes before the plain table is
  // pushed. The protected call also keeps an error in the script's own function from ending this
  // one.
  if (!lua_isfunction(state, -1) || lua_pcall(state, 0, 1, 0) != 0 || !lua_istable(state, -1)) {
    lua_settop(state, top);
    lua_newtable(state);
  }
  // The names follow the storage order, row digit first and then column. Entry 5 is "Ma12", since
  // 5 = 1 * 3 + 2.
  static const char* const kFields[9] = {"Ma00", "Ma01", "Ma02", "Ma10", "Ma11", "Ma12", "Ma20", "Ma21", "Ma22"};
  for (int i = 0; i < 9; ++i) {
    lua_pushnumber(state, matrix.m[i]);
    // The number just pushed is on top, so the table is one below it at -2. lua_setfield pops the
    // number, which leaves the table on top for the next round and finally as the result.
    lua_setfield(state, -2, kFields[i]);
  }
  return 1;
}

// Writes X and Y into the table the script handed over.
void FillTable(lua_State* state, int index, const Math::Vector2D& v) {
  // The index has to be counted from the bottom of the stack. With a negative one, the number
  // pushed here would shift the table's position and the field would go to another value.
  lua_pushnumber(state, v.x);
  lua_setfield(state, index, "X");
  lua_pushnumber(state, v.y);
  lua_setfield(state, index, "Y");
}

MassProperties* MassAt(lua_State* state, int i) {
  // The cast is unchecked, so it relies on the name: it has to be the one MassPropertiesClass
  // carries, and values under that name have to be MassProperties. Callers test the result for
  // null before they use it.
  return static_cast<MassProperties*>(Lua::ToValue(state, i, "MassProperties"));
}

// ---- Engine ----

#define PE(f) &Typed<PhysicsEngine, &f>

bool Holds(const PhysicsEngine& e, const RigidBody* body) {
  // The const_cast is only there to call the list getter on a const engine; the list is read and
  // not changed.
  const auto& list = const_cast<PhysicsEngine&>(e).GetRigidBodyList();
  return std::any_of(list.begin(), list.end(), [body](const auto& held) { return held.Get() == body; });
}

int AddRigidBody(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  auto* body = Lua::ToObjectAs<RigidBody>(state, 1);
  // A body the engine holds already would be simulated twice.
  if (!body || Holds(e, body) || body == PhysicsEngine::GetStaticBody()) return 0;
  e.AddRigidBody(Core::SmartPtr<RigidBody>(body));
  // Reached only after the engine has been given the body; a body turned away above is left as it
  // was.
  Lua::AdoptScriptMade(body);
  return 0;
}
int RemoveRigidBody(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(id, 1);
  // Bodies are removed by their id, while joints and contacts are removed by passing the object
  // itself.
  e.RemoveRigidBody(Lua::ToU32(id));
  return 0;
}
int AddJoint(lua_State* state, PhysicsEngine& e) {
  // The arguments are the ids of the two bodies and then the joint.
  if (Top(state) < 3) return 0;
  HVX_NUMBER(id1, 1);
  HVX_NUMBER(id2, 2);
  auto* joint = Lua::ToObjectAs<Joint>(state, 3);
  if (!joint) return 0;
  const auto& joints = e.GetJoints();
  // A joint the engine holds already gives no return value, which a script can tell from the empty
  // "Joint" object that stands for a refusal.
  if (std::any_of(joints.begin(), joints.end(), [joint](const auto& held) { return held.Get() == joint; })) return 0;
  Core::SmartPtr<Joint> added = e.AddJoint(Lua::ToU32(id1), Lua::ToU32(id2), Core::SmartPtr<Joint>(joint));
  // The answer is a "Joint" whatever the kind, and a refused joint's one
  // holding no joint.
  if (!added) return Lua::PushNullObject(state, "Joint");
  // Adoption waits until the engine has accepted the joint. Done earlier, it would also apply to
  // one that was refused.
  Lua::AdoptScriptMade(joint);
  // What is pushed is the joint the engine returned, under the base name even if the script
  // passed, say, a "JointHinge".
  return Lua::PushObject(state, added.Get(), "Joint");
}
int RemoveJoint(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  // Anything that is not a joint is ignored without an answer.
  if (auto* joint = Lua::ToObjectAs<Joint>(state, 1)) e.RemoveJoint(joint);
  return 0;
}
int AddContact(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 3) return 0;
  HVX_NUMBER(id1, 1);
  HVX_NUMBER(id2, 2);
  auto* contact = Lua::ToObjectAs<Physics2D::Contact>(state, 3);
  if (!contact) return 0;
  const auto& contacts = e.GetContacts();
  // Contacts follow the same path as AddJoint: a contact held already answers nothing, a refused
  // one answers an empty "Contact", and only an accepted one is adopted.
  if (std::any_of(contacts.begin(), contacts.end(), [contact](const auto& held) { return held.Get() == contact; })) {
    return 0;
  }
  Core::SmartPtr<Physics2D::Contact> added =
      e.AddContact(Lua::ToU32(id1), Lua::ToU32(id2), Core::SmartPtr<Physics2D::Contact>(contact));
  if (!added) return Lua::PushNullObject(state, "Contact");
  Lua::AdoptScriptMade(contact);
  return Lua::PushObject(state, added.Get(), "Contact");
}
int RemoveContact(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  if (auto* contact = Lua::ToObjectAs<Physics2D::Contact>(state, 1)) e.RemoveContact(contact);
  return 0;
}
int GetRigidBody(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(id, 1);
  Core::SmartPtr<RigidBody> body = e.GetRigidBody(Lua::ToU32(id));
  // An id with no body answers an explicit nil. A body that is found but can't be pushed answers
  // no value at all.
  if (!body) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, body.Get()) > 0 ? 1 : 0;
}
int GetRigidBodyList(lua_State* state, PhysicsEngine& e) {
  const auto& list = e.GetRigidBodyList();
  // The size is only a hint to Lua for reserving room. It is capped at 65536 so that it fits an
  // int and reserves a bounded amount; a longer list still works, as the table grows while it is
  // filled.
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(list.size(), 1u << 16)), 0);
  for (std::size_t slot = 0; slot < list.size(); ++slot) {
    // A skipped slot leaves a gap instead of moving later bodies down. With slots 0 and 2 filled
    // and 1 empty, the script gets entries 1 and 3, so it should walk the table with pairs, as
    // ipairs would stop at the gap.
    if (!list[slot] || PushEngineObject(state, list[slot].Get()) <= 0) continue;
    // Lua lists start at 1, hence slot + 1. The call pops the body and leaves the table on top for
    // the next one.
    lua_rawseti(state, -2, static_cast<int>(slot + 1));
  }
  return 1;
}
int EngineSetMass(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  MassProperties* mass = MassAt(state, 2);
  // The null test comes first, so the engine is not called without a value to read. A wrong second
  // argument and an id the engine refuses both answer 0.
  return PushFlag(state, mass && e.SetMassProperties(Lua::ToU32(id), *mass));
}
int EngineGetMass(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  MassProperties* mass = MassAt(state, 2);
  // The engine writes into the MassProperties the script passed, and the answer only tells whether
  // that worked. The rigid body's own GetMassProperties returns a new value instead.
  return PushFlag(state, mass && e.GetMassProperties(Lua::ToU32(id), *mass));
}
int SetOrientation(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  HVX_NUMBER(degrees, 2);
  return PushFlag(state, e.SetRigidBodyOrientation(Lua::ToU32(id), Lua::ToF32(degrees)));
}
int SetVelocity(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  // A velocity that is no table answers 0, like a refusal by the engine, whereas too few arguments
  // answer nothing.
  if (!lua_istable(state, 2)) return PushFlag(state, false);
  return PushFlag(state, e.SetRigidBodyVelocity(Lua::ToU32(id), Lua::GetVector2D(state, 2)));
}
template <bool (PhysicsEngine::*Get)(std::uint32_t, Math::Vector2D&) const>
int GetIntoTable(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  // The engine fills this local first, and the script's table is written only after it succeeds.
  // On a failure the X and Y already in the table stay as they were.
  Math::Vector2D value;
  if (!lua_istable(state, 2) || !(e.*Get)(Lua::ToU32(id), value)) return PushFlag(state, false);
  // Argument 2 is an index from the bottom of the stack, as FillTable needs. The script reads the
  // result from its own table; the returned number is only the success flag.
  FillTable(state, 2, value);
  return PushFlag(state, true);
}
int SetAngularVelocity(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  HVX_NUMBER(value, 2);
  return PushFlag(state, e.SetRigidBodyAngularVelocity(Lua::ToU32(id), Lua::ToF32(value)));
}
int RemoveBodyForce(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(id, 1);
  HVX_NUMBER(force, 2);
  std::uint32_t forceId = 0;
  // TruncatedU32 has to succeed before the engine is asked. Without that order a force number it
  // rejects would be looked up as id 0, the value forceId starts with.
  return PushFlag(state, TruncatedU32(force, forceId) && e.RemoveRigidBodyForce(Lua::ToU32(id), forceId));
}
int RemoveAllBodyForces(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(id, 1);
  return PushFlag(state, e.RemoveAllRigidBodyForces(Lua::ToU32(id)));
}
// A step as the engine takes it: a negative or non-finite time would
// poison every body. A step of 0 is the engine's own (its inverse is 0).
template <void (PhysicsEngine::*Step)(float)>
int EngineStep(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(dt, 1);
  const float step = Lua::ToF32(dt);
  // The test is made on the float and not on the script's number, because a double can be finite
  // and still be too large for a float. The negated comparison also catches NaN.
  if (!(step >= 0.0f) || !std::isfinite(step)) return Lua::ArgumentError("argument 1: a time step of 0 or more expected");
  (e.*Step)(step);
  return 0;
}
int EngineReset(lua_State* state, PhysicsEngine& e) {
  (void)state;
  e.Reset();
  return 0;
}
template <float (*Get)()>
int StaticNumber(lua_State* state, PhysicsEngine& e) {
  (void)e;
  // The getter is a static function of the engine class, so the answer is the same whichever
  // engine the script asks.
  return PushNumber(state, Get());
}
template <void (*Set)(float)>
int StaticSet(lua_State* state, PhysicsEngine& e) {
  (void)e;
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  // The setter is static as well: a maximum step or scale set through one engine applies to the
  // others too.
  Set(Lua::ToF32(value));
  return 0;
}
int SetAccuracy(lua_State* state, PhysicsEngine& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  // Each iteration is a pass over every row: a count beyond this turns
  // one frame into minutes.
  constexpr double kMostIterations = 100000;
  // NaN is replaced first, since std::clamp would let it through and converting it to an integer
  // is undefined. The rest is cut and limited before the cast: 12.7 becomes 12, -3 becomes 0 and
  // 1e9 becomes 100000.
  e.SetAccuracy(static_cast<std::uint32_t>(std::clamp(std::trunc(std::isnan(value) ? 0 : value), 0.0, kMostIterations)));
  return 0;
}
int GetAccuracy(lua_State* state, PhysicsEngine& e) { return PushNumber(state, e.GetAccuracy()); }
int GetStaticBody(lua_State* state, PhysicsEngine& e) {
  (void)e;
  return PushEngineObject(state, PhysicsEngine::GetStaticBody());
}

// ---- Rigid body ----

#define RB(f) &Typed<RigidBody, &f>

int BodySetMass(lua_State* state, RigidBody& b) {
  if (Top(state) < 1) return 0;
  // The body is given the values and not the script's object by pointer. An argument of another
  // type changes nothing, and no flag tells the script so, unlike the engine's SetMassProperties.
  if (MassProperties* mass = MassAt(state, 1)) b.SetMassProperties(*mass);
  return 0;
}
int BodyGetMass(lua_State* state, RigidBody& b) {
  const MassProperties& mass = b.GetMassProperties();
  // The script gets a value of its own, built from the mass, the inertia and the center. Changing
  // it with SetMass does not touch the body until it is passed back through SetMassProperties.
  Lua::PushValueCopy(state, MassProperties(mass.mass, mass.inertia, mass.centerOfMass), "MassProperties");
  return 1;
}
int BodySetVelocity(lua_State* state, RigidBody& b) {
  // The velocity has to be one table. It is read as a vector, while SetPosition below reads its
  // table as a point.
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  b.SetVelocity(Lua::GetVector2D(state, 1));
  return 0;
}
int BodyGetVelocity(lua_State* state, RigidBody& b) { return PushVector(state, b.GetVelocity()); }
int BodySetAngularVelocity(lua_State* state, RigidBody& b) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  b.SetAngularVelocity(Lua::ToF32(value));
  return 0;
}
int BodyGetAngularVelocity(lua_State* state, RigidBody& b) { return PushNumber(state, b.GetAngularVelocity()); }
int BodySetPosition(lua_State* state, RigidBody& b) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  b.SetPosition(Lua::GetPoint2D(state, 1));
  return 0;
}
int BodyGetPosition(lua_State* state, RigidBody& b) { return PushPoint(state, b.GetPosition()); }
int BodySetOrientation(lua_State* state, RigidBody& b) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  b.SetOrientation(Lua::ToF32(value));
  return 0;
}
int BodyGetOrientation(lua_State* state, RigidBody& b) { return PushNumber(state, b.GetOrientation()); }
template <const Math::Matrix3x3& (RigidBody::*Get)() const>
int BodyMatrix(lua_State* state, RigidBody& b) {
  // Shared by the three matrix getters. The numbers are copied into a new table, so a script that
  // edits the table does not move the body.
  return PushMatrix(state, (b.*Get)());
}
int BodyGetCenterOfMass(lua_State* state, RigidBody& b) { return PushPoint(state, b.GetCenterOfMass()); }
int BodyRemoveAllForces(lua_State* state, RigidBody& b) {
  b.RemoveAllForces();
  // Answers 1 even if the body had no forces to remove.
  return PushFlag(state, true);
}

// ---- Mass properties ----

#define MP(f) &Lua::TypedValue<MassProperties, &f>

// As the mass properties keep their inverses: 0 stands for an infinite mass.
float Inverse(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }

int MassSetMass(lua_State* state, MassProperties& m) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  m.mass = Lua::ToF32(value);
  // The stored inverse is renewed together with the mass, or it would still belong to the old one.
  // A mass of 4 gives 0.25, and a mass of 0 gives 0, not a division by zero.
  m.inverseMass = Inverse(m.mass);
  return 0;
}
int MassGetMass(lua_State* state, MassProperties& m) { return PushNumber(state, m.mass); }
int MassGetInverseMass(lua_State* state, MassProperties& m) { return PushNumber(state, m.inverseMass); }
int MassSetInertia(lua_State* state, MassProperties& m) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  m.inertia = Lua::ToF32(value);
  // The same pairing as for the mass: an inertia of 2 stores 0.5 beside it, and 0 stores 0.
  m.inverseInertia = Inverse(m.inertia);
  return 0;
}
int MassGetInertia(lua_State* state, MassProperties& m) { return PushNumber(state, m.inertia); }
int MassGetInverseInertia(lua_State* state, MassProperties& m) { return PushNumber(state, m.inverseInertia); }
int MassSetCenterOfMass(lua_State* state, MassProperties& m) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  m.centerOfMass = Lua::GetPoint2D(state, 1);
  return 0;
}
int MassGetCenterOfMass(lua_State* state, MassProperties& m) { return PushPoint(state, m.centerOfMass); }

// ---- Joint ----

#define JT(f) &Typed<Joint, &f>

int JointSetActive(lua_State* state, Joint& j) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  // The state is passed as a number, and any value other than 0 switches the joint on. The 1 or 0
  // from IsActive can therefore be passed back unchanged.
  j.SetActive(value != 0.0);
  return 0;
}
int JointIsActive(lua_State* state, Joint& j) { return PushFlag(state, j.IsActive()); }
int JointBody1(lua_State* state, Joint& j) { return PushEngineObject(state, j.GetBody1()); }
int JointBody2(lua_State* state, Joint& j) { return PushEngineObject(state, j.GetBody2()); }

// ---- Force ----

#define FC(f) &Typed<Force, &f>

// A force keeps a plain pointer to its body: only the body that holds the
// force (and so outlives it) can be named.
int ForceInitialize(lua_State* state, Force& f) {
  if (Top(state) < 1) return 0;
  auto* body = Lua::ToObjectAs<RigidBody>(state, 1);
  // A force that belongs to no body is left alone too: its GetBody is null, which can't equal the
  // body tested just before.
  if (body && body == f.GetBody()) f.Initialize(body);
  return 0;
}
int ForceEvaluate(lua_State* state, Force& f) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(dt, 1);
  f.Evaluate(Lua::ToF32(dt));
  return 0;
}
int ForceUpdate(lua_State* state, Force& f) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(dt, 1);
  f.Update(Lua::ToF32(dt));
  return 0;
}
int ForceSetPosition(lua_State* state, Force& f) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  f.SetPosition(Lua::GetPoint2D(state, 1));
  return 0;
}
int ForceGetPosition(lua_State* state, Force& f) { return PushPoint(state, f.GetPosition()); }
int ForceGetVector(lua_State* state, Force& f) { return PushVector(state, f.GetVector()); }
int ForceGetBody(lua_State* state, Force& f) { return PushEngineObject(state, f.GetBody()); }
int ForceGetTime(lua_State* state, Force& f) { return PushNumber(state, f.GetTime()); }
int ForceSetTimeToLive(lua_State* state, Force& f) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  f.SetTimeToLive(Lua::ToF32(value));
  return 0;
}
int ForceGetTimeToLive(lua_State* state, Force& f) { return PushNumber(state, f.GetTimeToLive()); }
int ForceGetEvaluatedForce(lua_State* state, Force& f) { return PushVector(state, f.GetEvaluatedForce()); }
int ForceGetEvaluatedTorque(lua_State* state, Force& f) { return PushNumber(state, f.GetEvaluatedTorque()); }

}  // namespace physics_local
}  // namespace

// Defined outside the unnamed namespace, as BodyRemoveForce is, so both have external linkage and
// can be used beyond the table of rigid bodies.
int BodyAddForce(lua_State* state, RigidBody& b) {
  if (Top(state) < 1) return 0;
  auto* force = Lua::ToObjectAs<Force>(state, 1);
  // A force that already has a body is turned away with no return value, so a script can tell this
  // from a valid id.
  if (!force || force->GetBody()) return 0;  // a force acts on one body at a time
  // The id is what RemoveForce and the engine's RemoveRigidBodyForce expect later, so a script
  // that wants to take the force off again has to keep it.
  const std::uint32_t id = b.AddForce(Core::SmartPtr<Force>(force));
  Lua::AdoptScriptMade(force);
  return PushNumber(state, id);
}
int BodyRemoveForce(lua_State* state, RigidBody& b) {
  using namespace physics_local;
  if (Top(state) < 1) return 0;
  HVX_NUMBER(id, 1);
  std::uint32_t forceId = 0;
  // Answers 0 both for a number that is no usable id and for an id the body does not have.
  // RemoveForce is not called in the first case.
  return PushFlag(state, TruncatedU32(id, forceId) && b.RemoveForce(forceId));
}

const Lua::ScriptClass& PhysicsEngineClass() {
  using namespace physics_local;
  using E = PhysicsEngine;
  // Names bound to Nothing stay in the table, so a script that calls them finds a function and not
  // nil. Settings that belong to the class as a whole go through StaticNumber and StaticSet, so
  // that they can be called on an engine like any other method.
  static const Lua::ScriptClass scriptClass{
      "PhysicsEngine",
      {
          {"AddRigidBody", PE(AddRigidBody)},
          {"CloneRigidBody", &Nothing},
          {"RemoveRigidBody", PE(RemoveRigidBody)},
          {"AddJoint", PE(AddJoint)},
          {"RemoveJoint", PE(RemoveJoint)},
          {"AddContact", PE(AddContact)},
          {"RemoveContact", PE(RemoveContact)},
          {"GetRigidBody", PE(GetRigidBody)},
          {"GetRigidBodyList", PE(GetRigidBodyList)},
          {"SetMassProperties", PE(EngineSetMass)},
          {"GetMassProperties", PE(EngineGetMass)},
          {"SetRigidBodyOrientation", PE(SetOrientation)},
          {"GetRigidBodyOrientation", &Nothing},
          {"SetRigidBodyVelocity", PE(SetVelocity)},
          {"GetRigidBodyVelocity", PE(GetIntoTable<&E::GetRigidBodyVelocity>)},
          {"SetRigidBodyAngularVelocity", PE(SetAngularVelocity)},
          {"GetRigidBodyAngularVelocity", &Nothing},
          {"GetRigidBodyCenterOfMass", PE(GetIntoTable<&E::GetRigidBodyCenterOfMass>)},
          {"AddRigidBodyForce", &Nothing},
          {"RemoveRigidBodyForce", PE(RemoveBodyForce)},
          {"RemoveAllRigidBodyForces", PE(RemoveAllBodyForces)},
          {"Update", PE(EngineStep<&E::Update>)},
          {"PostCollisionUpdate", PE(EngineStep<&E::PostCollisionUpdate>)},
          {"SetContactListUpdate", &Nothing},
          {"SetContactListUpdateData", &Nothing},
          {"GetContactListUpdateData", &Nothing},
          {"Reset", PE(EngineReset)},
          {"GetPlusInfinity", PE(StaticNumber<&E::GetPlusInfinity>)},
          {"GetMinusInfinity", PE(StaticNumber<&E::GetMinusInfinity>)},
          {"GetSimulationStep", PE(StaticNumber<&E::GetSimulationStep>)},
          {"GetSimulationInverseStep", PE(StaticNumber<&E::GetSimulationInverseStep>)},
          {"SetMaximumSimulationStep", PE(StaticSet<&E::SetMaximumSimulationStep>)},
          {"GetMaximumSimulationStep", PE(StaticNumber<&E::GetMaximumSimulationStep>)},
          {"SetAccuracy", PE(SetAccuracy)},
          {"GetAccuracy", PE(GetAccuracy)},
          {"SetScale", PE(StaticSet<&E::SetScale>)},
          {"GetScale", PE(StaticNumber<&E::GetScale>)},
          {"GetEpsilon", PE(StaticNumber<&E::GetEpsilon>)},
          {"GetStaticBody", PE(GetStaticBody)},
      }};
  return scriptClass;
}

const Lua::ScriptClass& RigidBodyClass() {
  using namespace physics_local;
  using B = RigidBody;
  // SetData and GetData are bound to Nothing, so the names can be called although no function of
  // the body stands behind them. The three matrix records share the BodyMatrix template and differ
  // only in the getter.
  static const Lua::ScriptClass scriptClass{"RigidBody",
                                            {
                                                {"SetMassProperties", RB(BodySetMass)},
                                                {"GetMassProperties", RB(BodyGetMass)},
                                                {"SetVelocity", RB(BodySetVelocity)},
                                                {"GetVelocity", RB(BodyGetVelocity)},
                                                {"SetAngularVelocity", RB(BodySetAngularVelocity)},
                                                {"GetAngularVelocity", RB(BodyGetAngularVelocity)},
                                                {"SetPosition", RB(BodySetPosition)},
                                                {"GetPosition", RB(BodyGetPosition)},
                                                {"SetOrientation", RB(BodySetOrientation)},
                                                {"GetOrientation", RB(BodyGetOrientation)},
                                                {"GetMatrix", RB(BodyMatrix<&B::GetMatrix>)},
                                                {"GetRotationMatrix", RB(BodyMatrix<&B::GetRotationMatrix>)},
                                                {"GetInverseMatrix", RB(BodyMatrix<&B::GetInverseMatrix>)},
                                                {"GetCenterOfMass", RB(BodyGetCenterOfMass)},
                                                {"SetData", &Nothing},
                                                {"GetData", &Nothing},
                                                {"AddForce", RB(BodyAddForce)},
                                                {"RemoveForce", RB(BodyRemoveForce)},
                                                {"RemoveAllForces", RB(BodyRemoveAllForces)},
                                            }};
  return scriptClass;
}

std::vector<Lua::MethodRecord> MassPropertiesRecords() {
  using namespace physics_local;
  // The first function slot is null and the second is filled, because these methods act on a value
  // held by the script and go through TypedValue. The engine, body, joint and force tables use
  // Typed and the first slot.
  return {
      {"SetMass", nullptr, MP(MassSetMass)},
      {"GetMass", nullptr, MP(MassGetMass)},
      {"GetInverseMass", nullptr, MP(MassGetInverseMass)},
      {"SetInertia", nullptr, MP(MassSetInertia)},
      {"GetInertia", nullptr, MP(MassGetInertia)},
      {"GetInverseInertia", nullptr, MP(MassGetInverseInertia)},
      {"SetCenterOfMass", nullptr, MP(MassSetCenterOfMass)},
      {"GetCenterOfMass", nullptr, MP(MassGetCenterOfMass)},
  };
}

const Lua::ScriptClass& JointClass() {
  using namespace physics_local;
  static const Lua::ScriptClass scriptClass{"Joint",
                                            {
                                                {"SetActive", JT(JointSetActive)},
                                                {"IsActive", JT(JointIsActive)},
                                                {"IsLimit", JT(JointIsActive)},
                                                {"GetBody1", JT(JointBody1)},
                                                {"GetBody2", JT(JointBody2)},
                                            }};
  return scriptClass;
}

const Lua::ScriptClass& ForceClass() {
  using namespace physics_local;
  static const Lua::ScriptClass scriptClass{"Force",
                                            {
                                                {"Initialize", FC(ForceInitialize)},
                                                {"Evaluate", FC(ForceEvaluate)},
                                                {"Update", FC(ForceUpdate)},
                                                {"SetPosition", FC(ForceSetPosition)},
                                                {"GetPosition", FC(ForceGetPosition)},
                                                {"GetVector", FC(ForceGetVector)},
                                                {"GetBody", FC(ForceGetBody)},
                                                {"GetTime", FC(ForceGetTime)},
                                                {"SetTimeToLive", FC(ForceSetTimeToLive)},
                                                {"GetTimeToLive", FC(ForceGetTimeToLive)},
                                                {"GetEvaluatedForce", FC(ForceGetEvaluatedForce)},
                                                {"GetEvaluatedTorque", FC(ForceGetEvaluatedTorque)},
                                            }};
  return scriptClass;
}

const std::vector<Lua::ScriptClass>& PhysicsKindClasses() {
  // Scripts know each kind by its own name, and the base's methods apply
  // to all of them.
  static const std::vector<Lua::ScriptClass> kinds = [] {
    // Runs once, when the list is first asked for. The entries are plain copies of the base's
    // method list, so a method added to the joint or force table reaches the kinds without a
    // change here.
    std::vector<Lua::ScriptClass> classes;
    for (const char* name :
         {"Contact", "JointNail", "JointHinge", "JointSpring", "JointSlider", "JointFixed", "JointAngularMotor"}) {
      // Contacts are grouped with the joints and get the same methods. Calling JointClass here
      // builds the base table first if it does not exist yet, so the order in which the tables are
      // requested does not matter.
      classes.push_back({name, JointClass().methods});
    }
    for (const char* name : {"ConstantForce", "GravityForce", "DragForce"}) {
      // A script can call SetTimeToLive on a "DragForce", for example, since the full list of
      // "Force" is repeated under that name.
      classes.push_back({name, ForceClass().methods});
    }
    return classes;
  }();
  return kinds;
}

void AddPhysicsScriptClasses() {
  // The addresses handed over are those of function statics, which stay valid until the program
  // ends.
  for (const Lua::ScriptClass* scriptClass : {&PhysicsEngineClass(), &RigidBodyClass(), &JointClass(), &ForceClass()}) {
    Lua::AddScriptClass(scriptClass);
  }
  // The loop variable has to be a reference: with a copy, the address passed on would dangle after
  // each round. It also relies on the list not changing once built, since growing the vector would
  // move its elements away from the addresses given out here.
  for (const Lua::ScriptClass& kind : PhysicsKindClasses()) Lua::AddScriptClass(&kind);
  AddForcesScriptClass();
}

const Lua::ScriptClass& MassPropertiesClass() {
  // The name has to match the one used in MassAt and BodyGetMass, or values made under one would
  // not be found under the other. The third member is set here and left out in the other physics
  // classes, whose objects are not values owned by the script.
  static const Lua::ScriptClass scriptClass{"MassProperties", MassPropertiesRecords(), true};
  return scriptClass;
}

#undef PE
#undef RB
#undef MP
#undef JT
#undef FC

}  // namespace Halvex::ScriptTables

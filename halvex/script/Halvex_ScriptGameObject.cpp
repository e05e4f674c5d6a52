// The script table of the game object, and the entries every class derived
// from it repeats (GameObjectRecords, DerivedRecords). Most entries forward
// to one member; the ones below that do more are written out.

#include <cmath>
#include <memory>
#include <set>
#include <string_view>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Records.h"
#include "collision2d/Collision_TileMap.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace game_object_local {

// Degrees in one radian, 180 divided by pi. SetDirection needs it because std::atan2 answers in
// radians while the rotation angle is kept in degrees.
constexpr double kRadiansToDegrees = 57.29578;

// ---- Game object --------------------------------------------------------------------------

int ObjectFunction(lua_State* state, GameObject& o) { return Lua::CallObjectFunction(state, o.GetLuaScript()); }

int AddManagedObject(lua_State* state, GameObject& o) {
  if (Top(state) < 2) return 0;
  Core::Object* object = Lua::ToObject(state, 1);
  if (!object || !lua_isstring(state, 2)) return 0;
  o.AddManagedObject(object, Lua::ToCoreString(state, 2));
  return 0;
}

// True when support is o itself or carried by o, directly or through
// other mounts: mounting o on it would close a loop that every move would
// follow for ever.
bool Carries(GameObject& o, const GameObject* support, std::set<const GameObject*>& seen) {
  // Suppose A carries B and B carries C, and a script calls C:Mount(A). The search starts at A,
  // which is not C, goes on to B, then to C, and this test answers true, so the mount is refused.
  if (&o == support) return true;
  // An object reached a second time has been searched already or is being searched now, so it adds
  // nothing new. This ends the recursion even if the mounts should hold a loop, and keeps shared
  // mounts from being walked again and again.
  if (!seen.insert(&o).second) return false;
  for (std::uint32_t i = 0; i < o.GetMountsCount(); ++i) {
    GameObject* mount = o.GetMount(i);
    if (mount && Carries(*mount, support, seen)) return true;
  }
  return false;
}

int Mount(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  auto* object = Lua::ToObjectAs<GameObject>(state, 1);
  // Mounting nothing, or an object on itself, is passed over quietly; a longer loop is reported as
  // an error below.
  if (!object || object == &o) return 0;
  std::set<const GameObject*> seen;
  // The search runs downward from the object to be mounted and looks for o, its future support. It
  // has to happen before o.Mount, since afterwards the loop would already be there to follow.
  if (Carries(*object, &o, seen)) return Lua::ArgumentError("mounting this object would make a loop of mounts");
  o.Mount(object);
  return 0;
}

int GetMount(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(index, 1);
  // Mount indices start at 0, as in the loop in Carries, unlike the keys of a Lua list. An index
  // without a mount gives no value, which a script can use to end its loop.
  GameObject* mount = o.GetMount(Lua::ToU32(index));
  if (!mount) return 0;
  return Lua::PushObject(state, mount, "GameObject");
}

int GetLayer(lua_State* state, GameObject& o) { return Lua::PushObject(state, o.GetLayer(), "Layer"); }

// Shared by the current and the old position, which accept the same two forms: SetPosition({X=3,
// Y=4}) and SetPosition(3, 4) give the same point. The number of arguments picks the form, and
// anything past the second is ignored.
int SetPositionOrOld(lua_State* state, GameObject& o, bool old) {
  const int n = Top(state);
  if (n < 1) return 0;
  Math::Vector2D p;
  if (n == 1) {
    // A single argument that is no table is passed over quietly, while a table without usable X
    // and Y is an error. So SetPosition(3) changes nothing.
    if (lua_type(state, 1) != LUA_TTABLE) return 0;
    if (!Lua::ReadVector2D(state, 1, p)) return Lua::ArgumentError("argument 1: table with numbers X, Y expected");
  } else {
    HVX_NUMBER(x, 1);
    HVX_NUMBER(y, 2);
    p = Math::Vector2D(Lua::ToF32(x), Lua::ToF32(y));
  }
  if (old) {
    o.SetOldPosition(p);
  } else {
    o.SetPosition(p);
  }
  return 0;
}
int SetPosition(lua_State* state, GameObject& o) { return SetPositionOrOld(state, o, false); }
int SetOldPosition(lua_State* state, GameObject& o) { return SetPositionOrOld(state, o, true); }

int GetPosition(lua_State* state, GameObject& o) {
  Lua::PushPoint2D(state, o.GetPositionX(), o.GetPositionY());
  return 1;
}

int SetDirection(lua_State* state, GameObject& o) {
  if (Top(state) < 1 || lua_type(state, 1) != LUA_TTABLE) return 0;
  Math::Vector2D d;
  if (!Lua::ReadVector2D(state, 1, d)) return Lua::ArgumentError("argument 1: table with numbers X, Y expected");
  // The vector's length does not matter, just its angle: (0, 1) and (0, 5) both give 90, (-1, 0)
  // gives 180 and (0, -1) gives -90. For (0, 0) std::atan2 answers 0, so a zero vector turns the
  // object to angle 0 and is not an error.
  o.SetRotationAngle(static_cast<float>(std::atan2(d.y, d.x) * kRadiansToDegrees));
  return 0;
}

int GetDirection(lua_State* state, GameObject& o) {
  const Math::Vector2D d = o.GetDirection();
  Lua::PushVector2D(state, d.x, d.y);
  return 1;
}
int GetDirectionX(lua_State* state, GameObject& o) {
  lua_pushnumber(state, o.GetDirection().x);
  return 1;
}
int GetDirectionY(lua_State* state, GameObject& o) {
  lua_pushnumber(state, o.GetDirection().y);
  return 1;
}

int SetScaleX(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(x, 1);
  // SetScale takes both axes at once, so the other one is read back and passed on unchanged. With
  // a scale of (2, 3), SetScaleX(5) gives (5, 3).
  o.SetScale(Lua::ToF32(x), o.GetScaleY());
  return 0;
}
int SetScaleY(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(y, 1);
  o.SetScale(o.GetScaleX(), Lua::ToF32(y));
  return 0;
}
int GetScale(lua_State* state, GameObject& o) {
  Lua::PushVector2D(state, o.GetScaleX(), o.GetScaleY());
  return 1;
}

int SetCenterX(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(x, 1);
  // As with the scale, the other coordinate is read back so that it survives. This uses the
  // overload with two floats; the table's own SetCenter entry is cast to the one that takes a
  // vector.
  o.SetCenter(Lua::ToF32(x), o.GetCenter().y);
  return 0;
}
int SetCenterY(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(y, 1);
  o.SetCenter(o.GetCenter().x, Lua::ToF32(y));
  return 0;
}
int GetCenter(lua_State* state, GameObject& o) {
  Lua::PushPoint2D(state, o.GetCenter().x, o.GetCenter().y);
  return 1;
}
int GetCenterX(lua_State* state, GameObject& o) {
  lua_pushnumber(state, o.GetCenter().x);
  return 1;
}
int GetCenterY(lua_State* state, GameObject& o) {
  lua_pushnumber(state, o.GetCenter().y);
  return 1;
}

// The engine owns the collision objects it holds, and a handle may name one
// that another object already holds: this object gets a copy of its own.
int AddCollision(lua_State* state, GameObject& o) {
  if (Top(state) < 2) return 0;
  auto* given = Lua::ToSlotsAs<Collision2D::DynamicObject>(state, 1);
  // An argument that is not a dynamic collision object is passed over before anything is copied.
  if (!given) return 0;
  HVX_NUMBER(layer, 2);
  // Giving the object what it already holds would replace it by its own copy, so this ends here
  // and the existing collision object stays in place.
  if (given == o.GetCollisionObject()) return 0;
  // Held by a unique_ptr because it is not yet known whether the object will take the copy; until
  // then it belongs to this function.
  std::unique_ptr<Collision2D::DynamicObject> copy(given->Clone());
  // The layer is cut to one byte, so just its low 8 bits arrive: 257 would be layer 1. get() is
  // used here, not release(), so that a refused copy still has an owner.
  o.AddCollision(copy.get(), static_cast<std::uint8_t>(Lua::ToU32(layer)));
  // Acceptance is read from the result: if the object now holds this very copy, the copy has a new
  // owner and must be let go, or it would be deleted here while still in use. Otherwise the
  // unique_ptr deletes it on return.
  if (o.GetCollisionObject() == copy.get()) copy.release();
  return 0;
}
int GetCollisionObject(lua_State* state, GameObject& o) {
  return PushCollisionObject(state, o.GetCollisionObject());
}
int GetTileMapCollisionObject(lua_State* state, GameObject& o) {
  return PushCollisionObject(state, o.GetTileMapCollisionObject());
}

// ---- Physics ----

int AddPhysicalProperties(lua_State* state, GameObject& o) {
  if (Top(state) < 2) return 0;
  auto* mass = static_cast<Physics2D::MassProperties*>(Lua::ToValue(state, 1, "MassProperties"));
  // Without a MassProperties value the script gets no answer at all; with one it gets a boolean
  // that tells whether the object accepted the properties.
  if (!mass) return 0;
  HVX_NUMBER(integrator, 2);
  lua_pushboolean(state, o.AddPhysicalProperties(*mass, Lua::ToU32(integrator)));
  return 1;
}

int SetMassProperties(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  auto* mass = static_cast<Physics2D::MassProperties*>(Lua::ToValue(state, 1, "MassProperties"));
  Physics2D::PhysicsEngine* physics = Physics();
  // A physics id of 0 stands for an object without a rigid body, here and in the functions below.
  // The call is skipped in that case, as it is without an engine or without a MassProperties
  // value, and the script is told nothing.
  if (mass && physics && o.GetPhysicsId() != 0) physics->SetMassProperties(o.GetPhysicsId(), *mass);
  return 0;
}

int GetMassProperties(lua_State* state, GameObject& o) {
  Physics2D::PhysicsEngine* physics = Physics();
  Physics2D::MassProperties mass;
  // The order of the tests matters: the engine is dereferenced last, after the null test, and mass
  // is pushed just when the engine has reported success in filling it. In the other cases the
  // script gets nil.
  if (!physics || o.GetPhysicsId() == 0 || !physics->GetMassProperties(o.GetPhysicsId(), mass)) return 0;
  Lua::PushValueCopy(state, mass, "MassProperties");
  return 1;
}

int GetCenterOfMass(lua_State* state, GameObject& o) {
  Physics2D::PhysicsEngine* physics = Physics();
  Math::Vector2D center;
  // The same chain of tests as for the mass properties, so an object without a body gives nil and
  // not the point (0, 0), which could be taken for a real centre.
  if (!physics || o.GetPhysicsId() == 0 || !physics->GetRigidBodyCenterOfMass(o.GetPhysicsId(), center)) return 0;
  Lua::PushPoint2D(state, center.x, center.y);
  return 1;
}

int GetVelocity(lua_State* state, GameObject& o) {
  Math::Vector2D v;
  // No velocity gives no value here, whereas GetSpeed and GetAngularVelocity answer 0. Scripts
  // must test this one before reading X and Y.
  if (!o.GetVelocity(v)) return 0;
  Lua::PushVector2D(state, v.x, v.y);
  return 1;
}

int GetAngularVelocity(lua_State* state, GameObject& o) {
  Physics2D::PhysicsEngine* physics = Physics();
  float value = 0.0f;
  // Set back to 0 on failure, even if the engine wrote to value before it gave up, so the script
  // gets a number in every case.
  if (!physics || o.GetPhysicsId() == 0 || !physics->GetRigidBodyAngularVelocity(o.GetPhysicsId(), value)) value = 0.0f;
  lua_pushnumber(state, value);
  return 1;
}

int GetSpeed(lua_State* state, GameObject& o) {
  Math::Vector2D v;
  // The speed is the length of the velocity vector: (3, 4) gives 5. An object that has no velocity
  // to report counts as standing still.
  lua_pushnumber(state, o.GetVelocity(v) ? v.Length() : 0.0f);
  return 1;
}

int SetVelocityDirection(lua_State* state, GameObject& o) {
  if (Top(state) < 1 || lua_type(state, 1) != LUA_TTABLE) return 0;
  Math::Vector2D d;
  if (!Lua::ReadVector2D(state, 1, d)) return Lua::ArgumentError("argument 1: table with numbers X, Y expected");
  // The vector is passed on as it was given, without being normalised here, and the answer tells
  // whether the object took it.
  lua_pushboolean(state, o.SetVelocityDirection(d.x, d.y));
  return 1;
}

int GetVelocityDirection(lua_State* state, GameObject& o) {
  Math::Vector2D v;
  if (!o.GetVelocity(v)) return 0;
  // Takes the speed out and leaves the direction: (3, 4) becomes (0.6, 0.8). For a body at rest
  // there is no direction, and the answer is whatever Normalize makes of a zero vector.
  v.Normalize();
  Lua::PushVector2D(state, v.x, v.y);
  return 1;
}

int AddForce(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  auto* force = Lua::ToObjectAs<Physics2D::Force>(state, 1);
  Physics2D::PhysicsEngine* physics = Physics();
  // Something that is not a force gives no value, while a force that could not be added gives
  // false below.
  if (!force) return 0;
  std::uint32_t forceId = 0;
  // The smart pointer is made just when there is an engine and a body, since && stops at the first
  // false. The engine needs a place to write the id of the force, but the id is not handed to the
  // script, which learns no more than whether the force was taken.
  const bool taken = physics && o.GetPhysicsId() != 0 &&
                     physics->AddRigidBodyForce(o.GetPhysicsId(), Core::SmartPtr<Physics2D::Force>(force), forceId);
  lua_pushboolean(state, taken);
  return 1;
}

int RemoveForce(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(id, 1);
  Physics2D::PhysicsEngine* physics = Physics();
  // False stands for several cases: no engine, no body, or an engine that did not remove the
  // force. The id is converted and used just when the first two tests pass.
  lua_pushboolean(state, physics && o.GetPhysicsId() != 0 && physics->RemoveRigidBodyForce(o.GetPhysicsId(), Lua::ToU32(id)));
  return 1;
}

int RemoveAllForces(lua_State* state, GameObject& o) {
  (void)state;
  Physics2D::PhysicsEngine* physics = Physics();
  if (!physics || o.GetPhysicsId() == 0) return 0;
  // The smart pointer is declared inside the condition, so the body is tested for null and held
  // until its forces are gone. Unlike the entry of the same name in the "Forces" table, this one
  // answers nothing.
  if (Core::SmartPtr<Physics2D::RigidBody> body = physics->GetRigidBody(o.GetPhysicsId())) body->RemoveAllForces();
  return 0;
}

// ---- Network ----

HvxPlayer* NetworkOwnerOf(const GameObject& o) {
  // Each link may be absent: no game, no network engine, or an object without a network id. Any of
  // them gives null, and callers must expect that.
  Game* game = Game::GetInstance();
  HvxNet* network = game ? game->GetNetworkEngine() : nullptr;
  NetObjectID* id = o.GetNetworkID();
  if (!network || !id) return nullptr;
  return network->QueryPlayerByID(id->GetOwnerPlayerID());
}

int GetNetworkDevice(lua_State* state, GameObject& o, bool keyboard) {
  Game* game = Game::GetInstance();
  HvxNet* network = game ? game->GetNetworkEngine() : nullptr;
  Core::Object* device = nullptr;
  // Just the server of a running network game looks for the owner's own devices. An owner id of 0
  // means that no player is assigned, so there is nobody to look up.
  if (network && network->IsNetworkGame() && network->IsServer() && o.GetNetworkID() &&
      o.GetNetworkID()->GetOwnerPlayerID() != 0) {
    if (HvxPlayer* player = NetworkOwnerOf(o)) {
      // The casts give both branches of the conditional one type; keyboard and mouse pointers have
      // no common type the compiler would pick by itself.
      device = keyboard ? static_cast<Core::Object*>(player->GetKeyboard()) : static_cast<Core::Object*>(player->GetMouse());
    }
  }
  // The fallback to the local device covers clients, games without a network, objects without an
  // owner, and an owner that can no longer be found. The same script can therefore read its input
  // in all these cases. Without a game, device stays null.
  if (!device && game) {
    device = keyboard ? static_cast<Core::Object*>(game->GetKeyboard()) : static_cast<Core::Object*>(game->GetMouse());
  }
  return PushEngineObject(state, device);
}
int GetNetworkKeyboard(lua_State* state, GameObject& o) { return GetNetworkDevice(state, o, true); }
int GetNetworkMouse(lua_State* state, GameObject& o) { return GetNetworkDevice(state, o, false); }

int GetNetworkOwner(lua_State* state, GameObject& o) {
  return PushEngineObject(state, NetworkOwnerOf(o));
}

// To that player, or to the local one for anything that is not a player.
int ChangeNetworkOwner(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  // An object without a network id has no owner to change, so the answer is false. It comes before
  // the argument is looked at, so it does not depend on which player was named.
  if (!o.GetNetworkID()) {
    lua_pushboolean(state, 0);
    return 1;
  }
  HvxPlayer* player = Lua::ToObjectAs<HvxPlayer>(state, 1);
  if (!player) {
    Game* game = Game::GetInstance();
    HvxNet* network = game ? game->GetNetworkEngine() : nullptr;
    // Reached when the argument is no player, for example nil. Without a network there is no local
    // player either, and player stays null.
    player = network ? network->GetLocalPlayer() : nullptr;
  }
  // With no player at all the owner becomes 0, the same value that GetNetworkDevice reads as "no
  // player assigned". The answer after this is true, whichever player was chosen.
  o.ChangeNetworkOwner(player ? player->GetID() : 0u);
  lua_pushboolean(state, 1);
  return 1;
}

// ---- Collision results ----

int NumberOfCollidedSprites(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  lua_pushnumber(state, o.GetCollisionResults().GetNumberOfCollidedSprites(FlagAt(state, 1)));
  return 1;
}

// One body for the counts of circles, line segments and tile maps; the template argument names the
// member that does the counting.
template <std::uint32_t (CollisionResultsHandle::*Count)() const>
int NumberOfCollided(lua_State* state, GameObject& o) {
  // An argument must be present although its value is not read here: a call without one gives no
  // value, not 0.
  if (Top(state) < 1) return 0;
  lua_pushnumber(state, (o.GetCollisionResults().*Count)());
  return 1;
}

int GetCollidedSprite(lua_State* state, GameObject& o) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(index, 1);
  GameObject* other = o.GetCollisionResults().GetCollidedSprite(Lua::ToU32(index), FlagAt(state, 2));
  // An object that cannot be pushed is treated like an index without a hit: the script gets no
  // value. PushToScript signals this with 0 or less, so its result must be tested before 1 is
  // returned.
  if (!other || other->PushToScript(state) <= 0) return 0;
  return 1;
}

int IsCollidedWithSprite(lua_State* state, GameObject& o) {
  if (Top(state) < 2 || !lua_isstring(state, 1)) return 0;
  const CollisionResultsHandle results = o.GetCollisionResults();
  // Without collision results the answer is nil, with results it is true or false. In a Lua
  // condition nil and false act alike, so scripts need to tell them apart just when that
  // difference matters.
  if (results.IsNull()) return 0;
  lua_pushboolean(state, results.IsCollidedWithSprite(Lua::ToCoreString(state, 1), FlagAt(state, 2)));
  return 1;
}

// One body for the four questions that take a single id. Query is fixed at compile time, so each
// table entry gets a function of its own and no lookup by name is needed.
template <bool (CollisionResultsHandle::*Query)(std::uint32_t) const>
int CollidedWithId(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(id, 1);
  const CollisionResultsHandle results = o.GetCollisionResults();
  if (results.IsNull()) return 0;
  lua_pushboolean(state, (results.*Query)(Lua::ToU32(id)));
  return 1;
}

int IsCollidedWithTileMap(lua_State* state, GameObject& o) {
  if (Top(state) < 1 || !lua_isstring(state, 1)) return 0;
  const CollisionResultsHandle results = o.GetCollisionResults();
  // A string argument that is missing or wrong and an object without results end the same way,
  // with no value.
  if (results.IsNull()) return 0;
  lua_pushboolean(state, results.IsCollidedWithTileMap(Lua::ToCoreString(state, 1)));
  return 1;
}

// The flag chooses at compile time between line segments and circles. With one argument the
// question is whether that shape of this object was hit at all; with a second one it is whether it
// was hit by that particular other shape.
template <bool segments>
int IsMyShapeCollided(lua_State* state, GameObject& o) {
  const int n = Top(state);
  if (n < 1) return 0;
  HVX_NUMBER(mine, 1);
  const CollisionResultsHandle results = o.GetCollisionResults();
  if (results.IsNull()) return 0;
  bool hit = false;
  // The second number is read just when it was given. The branch goes by the argument count, so an
  // explicit second argument always asks about a pair.
  if (n >= 2) {
    HVX_NUMBER(other, 2);
    hit = segments ? results.IsMyLineSegmentCollided(Lua::ToU32(mine), Lua::ToU32(other))
                   : results.IsMyCircleCollided(Lua::ToU32(mine), Lua::ToU32(other));
  } else {
    hit = segments ? results.IsMyLineSegmentCollided(Lua::ToU32(mine)) : results.IsMyCircleCollided(Lua::ToU32(mine));
  }
  lua_pushboolean(state, hit);
  return 1;
}

// A hit record as a script table (nil when there is no such record).
template <class Record, const Record* (CollisionResultsHandle::*Get)(std::uint32_t) const,
          int (*Convert)(lua_State*, const Record*)>
int CollidedData(lua_State* state, GameObject& o) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(index, 1);
  // Remembers the height with the script's arguments still on the stack, so whatever Convert
  // leaves there on failure can be dropped.
  const int top = Top(state);
  // Convert answers the stack index of the table it built, or a negative number when there is
  // none. It is called even when Get finds no record, so it has to cope with a null pointer.
  const int table = Convert(state, (o.GetCollisionResults().*Get)(Lua::ToU32(index)));
  if (table < 0) {
    lua_settop(state, top);
    lua_pushnil(state);
    return 1;
  }
  // Lua takes return values from the top of the stack, and the table may lie lower down, so a copy
  // of the reference is pushed. The table itself is not duplicated.
  lua_pushvalue(state, table);
  return 1;
}

int CollidedSpriteData(lua_State* state, GameObject& o) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(index, 1);
  const std::uint32_t i = Lua::ToU32(index);
  const CollisionResultsHandle results = o.GetCollisionResults();
  // The second argument chooses the kind of record: true gives the sprite data as a DGEO_C table,
  // false the rectangle data as a BRECT_C table. Both converters report a missing record with a
  // negative index, which becomes nil below.
  const int table = FlagAt(state, 2) ? Collision2D::CreateDGEO_C(state, results.GetCollidedSpriteData(i))
                                     : Collision2D::CreateBRECT_C(state, results.GetCollidedSpriteRectangleData(i));
  if (table < 0) {
    lua_pushnil(state);
    return 1;
  }
  lua_pushvalue(state, table);
  return 1;
}

// Tile-map entries of one hit that match every given criterion, from a
// first entry on, as a list of their indices (each kept in a byte).
struct EntryFilter {
  // The criteria are wide signed numbers so that the negative "any" values cannot be confused with
  // a stored index or cell. Left at their defaults, the fields let every entry through.
  std::int64_t tileId = -1;  // -1: any
  std::int64_t hotSpot = -1;  // negative: any
  std::int64_t cellX = -1;    // negative: any
  std::int64_t cellY = -1;    // negative: any
  std::int64_t side = 0;      // 0: any
  // Set for the hot-spot entries of the script table alone; otherwise hotSpot is not looked at,
  // whatever it holds.
  bool useHotSpot = false;
  // Cleared where the call has no side among its criteria, so that side is left out of the
  // comparison.
  bool useSide = true;
};

template <class Entry>
bool Matches(const Entry& entry, const EntryFilter& f) {
  // Just -1 means any tile here, unlike the fields below, where every negative number does. The id
  // is compared as a byte, so 257 would match tile 1 and -2 would match tile 254.
  if (f.tileId != -1 && entry.id != static_cast<std::uint8_t>(f.tileId)) return false;
  if (f.useHotSpot && f.hotSpot >= 0 && entry.hotSpotIndex != f.hotSpot) return false;
  if (f.cellX >= 0 && entry.cellX != f.cellX) return false;
  if (f.cellY >= 0 && entry.cellY != f.cellY) return false;
  // Side 0 is the "any" value, so it cannot be used to search for entries whose side is 0.
  if (f.useSide && f.side != 0 && entry.collisionSide != f.side) return false;
  return true;
}

// Two flags make the four table entries: new or static entries of the hit, looked up by bounding
// rectangle or by hot spot. The flags decide which arguments are expected and which of the hit's
// lists is read.
template <bool newEntries, bool hotSpot>
int TileMapEntries(lua_State* state, GameObject& o) {
  const int needed = hotSpot ? 7 : 6;
  if (Top(state) < needed) return 0;
  double v[7] = {};
  for (int i = 0; i < needed; ++i) {
    // Every number is read before the result table is made, so a wrong argument ends the call with
    // nothing half built. Lua counts arguments from 1 and v from 0, hence i + 1.
    if (!NumberAt(state, i + 1, v[i])) return Lua::kArgumentError;
  }
  EntryFilter f;
  // Walks through v in the order of the arguments, so the reads below must keep theirs. For a
  // bounding rectangle that is tile, cell X, cell Y, side, hit, first entry: (-1, 4, 2, 0, 0, 0)
  // asks for any tile and any side in cell 4, 2 of hit 0. A hot spot comes second and moves the
  // rest along by one.
  int i = 0;
  f.tileId = Lua::TruncateNumber(v[i++]);
  if (hotSpot) {
    f.useHotSpot = true;
    f.hotSpot = Lua::TruncateNumber(v[i++]);
  }
  f.cellX = Lua::TruncateNumber(v[i++]);
  f.cellY = Lua::TruncateNumber(v[i++]);
  if (newEntries || !hotSpot) {
    f.side = Lua::TruncateNumber(v[i++]);
  } else {
    f.useSide = false;
  }
  const std::uint32_t hitIndex = Lua::ToU32(v[i++]);
  const std::int64_t first = Lua::TruncateNumber(v[i++]);
  // Made before the hit is looked up, so an unknown hit gives an empty list and not nil, and a
  // script can loop over the answer either way.
  lua_newtable(state);
  const Collision2D::TMAP_C* hit = o.GetCollisionResults().GetCollidedTileMapData(hitIndex);
  if (!hit) return 1;
  int key = 1;
  // The parameter is auto so that the same loop serves both lists, whatever their types; they need
  // no more than Used(), indexing and the fields that Matches reads.
  const auto collect = [&](const auto& list) {
    const std::int64_t used = list.Used();
    // A negative first entry counts as 0, and one at or past the end leaves the list empty. The
    // signed type matters: as an unsigned number, -1 would become huge and skip everything.
    for (std::int64_t e = std::max<std::int64_t>(first, 0); e < used; ++e) {
      if (!Matches(list[static_cast<std::size_t>(e)], f)) continue;
      // The value is the entry's index in the hit, counted from 0, while the keys of the list
      // count from 1: if entries 2 and 5 match, the script gets {2, 5}. Rejected entries do not
      // advance key, so the list has no holes.
      lua_pushnumber(state, static_cast<std::uint8_t>(e));
      lua_rawseti(state, -2, key++);
    }
  };
  if (newEntries) {
    collect(hit->newEntries);
  } else {
    collect(hit->staticEntries);
  }
  return 1;
}

int RunScript(lua_State* state, GameObject& o) {
  (void)state;
  o.RunScript(false);
  return 0;
}

// ---- Shared by the derived tables ----

int SaveNetworkData(lua_State* state, GameObject& o) { return o.SaveNetworkData(state); }
int LoadNetworkData(lua_State* state, GameObject& o) { return o.LoadNetworkData(state); }

// Clone: the object's own copy; a copy that got a script runs the source
// script's chunk with itself as "self". The clone belongs to no one until
// a script hands it to an owner.
int Clone(lua_State* state, GameObject& o) {
  // The cast turns both a failed clone and a copy that is no game object into null, and the script
  // then gets no value.
  auto* clone = dynamic_cast<GameObject*>(o.Clone());
  if (!clone) return 0;
  // Comes before the copy's script is started, so that the copy is already marked as made by a
  // script when code of its own first runs. The mark concerns ownership: AdoptScriptMade accepts
  // objects that a script made and no one owns.
  Lua::MarkScriptMade(clone);
  // The classes with an "OnClone" hook started the copy's script already.
  clone->StartCopiedScript(o, false);
  if (clone->PushToScript(state) <= 0) return 0;
  return 1;
}

}  // namespace game_object_local
}  // namespace

// Makes a table entry out of a function that takes (state, GameObject&). Templates with more than
// one argument need a second pair of parentheses around them, since the preprocessor would
// otherwise take their comma as the end of the macro's argument.
#define GO(f) &Typed<GameObject, &f>

// Builds the list anew on each call and returns it by value, so a caller may reorder or filter its
// copy without touching another class's table. Clone and the two network data entries are not in
// it; they are added by DerivedRecords or through the single-record functions below.
std::vector<MethodRecord> GameObjectRecords(bool sprite) {
  using namespace game_object_local;
  std::vector<MethodRecord> records = {
      {"ObjectFunction", GO(ObjectFunction)},
      {"AddManagedObject", GO(AddManagedObject)},
      {"Mount", GO(Mount)},
      {"GetMount", GO(GetMount)},
      {"UnMount", &Forward<&GameObject::UnMount>},
      {"GetMountsCount", &Forward<&GameObject::GetMountsCount>},
      {"IsMounted", &Forward<&GameObject::IsMounted>},
      {"GetMountSupport", &Forward<&GameObject::GetMountSupport>},
      {"GetLayer", GO(GetLayer)},
      {"SetName", &Forward<&GameObject::SetName>},
      {"GetName", &Forward<&GameObject::GetName>},
      {"GetID", &Forward<&GameObject::GetID>},
      {"SetLifeTime", &Forward<&GameObject::SetLifeTime>},
      {"GetLifeTime", &Forward<&GameObject::GetLifeTime>},
      {"GetAge", &Forward<&GameObject::GetAge>},
      {"ResetAge", &Forward<&GameObject::ResetAge>},
      {"SetVisible", &Forward<&GameObject::SetVisible>},
      {"GetVisible", &Forward<&GameObject::GetVisible>},
      {"Destroy", &Forward<&GameObject::Destroy>},
      {"IsDestroyed", &Forward<&GameObject::IsDestroyed>},
      {"SetPosition", GO(SetPosition)},
      {"SetPositionX", &Forward<&GameObject::SetPositionX>},
      {"SetPositionY", &Forward<&GameObject::SetPositionY>},
      {"GetPosition", GO(GetPosition)},
      {"GetPositionX", &Forward<&GameObject::GetPositionX>},
      {"GetPositionY", &Forward<&GameObject::GetPositionY>},
      {"SetOldPosition", GO(SetOldPosition)},
      {"SetZOrder", &Forward<&GameObject::SetZOrder>},
      {"GetZOrder", &Forward<&GameObject::GetZOrder>},
      {"SetRotationAngle", &Forward<&GameObject::SetRotationAngle>},
      {"SetOldRotationAngle", &Forward<&GameObject::SetOldRotationAngle>},
      {"GetRotationAngle", &Forward<&GameObject::GetRotationAngle>},
      {"SetDirection", GO(SetDirection)},
      {"SetDirectionX", &Forward<&GameObject::SetDirectionX>},
      {"SetDirectionY", &Forward<&GameObject::SetDirectionY>},
      {"GetDirection", GO(GetDirection)},
      {"GetDirectionX", GO(GetDirectionX)},
      {"GetDirectionY", GO(GetDirectionY)},
      {"SetScale", &Forward<&GameObject::SetScale>},
      {"SetScaleX", GO(SetScaleX)},
      {"SetScaleY", GO(SetScaleY)},
      {"GetScale", GO(GetScale)},
      {"GetScaleX", &Forward<&GameObject::GetScaleX>},
      {"GetScaleY", &Forward<&GameObject::GetScaleY>},
      {"SetCenter", &Forward<static_cast<void (GameObject::*)(const Math::Vector2D&)>(&GameObject::SetCenter)>},
      {"SetCenterX", GO(SetCenterX)},
      {"SetCenterY", GO(SetCenterY)},
      {"GetCenter", GO(GetCenter)},
      {"GetCenterX", GO(GetCenterX)},
      {"GetCenterY", GO(GetCenterY)},
      {"SetModulationColor", &Forward<&GameObject::SetModulationColor>},
      {"SetModulationR", &Forward<&GameObject::SetModulationR>},
      {"SetModulationG", &Forward<&GameObject::SetModulationG>},
      {"SetModulationB", &Forward<&GameObject::SetModulationB>},
      {"GetModulationColor", &Forward<&GameObject::GetModulationColor>},
      {"GetModulationR", &Forward<&GameObject::GetModulationR>},
      {"GetModulationG", &Forward<&GameObject::GetModulationG>},
      {"GetModulationB", &Forward<&GameObject::GetModulationB>},
      {"SetOpacity", &Forward<&GameObject::SetOpacity>},
      {"GetOpacity", &Forward<&GameObject::GetOpacity>},
      {"AddCollision", GO(AddCollision)},
      {"RemoveCollision", &Forward<&GameObject::RemoveCollision>},
      {"ObjectInCollision", &Forward<&GameObject::ObjectInCollision>},
      {"GetCollisionId", &Forward<&GameObject::GetCollisionId>},
      {"GetCollisionObject", GO(GetCollisionObject)},
      {"GetTileMapCollisionObject", GO(GetTileMapCollisionObject)},
      {"AddPhysicalProperties", GO(AddPhysicalProperties)},
      {"RemovePhysicalProperties", &Forward<&GameObject::RemovePhysicalProperties>},
      {"SetMassProperties", GO(SetMassProperties)},
      {"GetMassProperties", GO(GetMassProperties)},
      {"GetCenterOfMass", GO(GetCenterOfMass)},
      {"SetVelocity", &Forward<&GameObject::SetVelocity>},
      {"GetVelocity", GO(GetVelocity)},
      {"SetAngularVelocity", &Forward<&GameObject::SetAngularVelocity>},
      {"GetAngularVelocity", GO(GetAngularVelocity)},
      {"SetSpeed", &Forward<&GameObject::SetSpeed>},
      {"GetSpeed", GO(GetSpeed)},
      {"SetVelocityDirection", GO(SetVelocityDirection)},
      {"GetVelocityDirection", GO(GetVelocityDirection)},
      {"AddForce", GO(AddForce)},
      {"RemoveForce", GO(RemoveForce)},
      {"RemoveAllForces", GO(RemoveAllForces)},
      {"GetPhysicsId", &Forward<&GameObject::GetPhysicsId>},
      {"GetNetworkKeyboard", GO(GetNetworkKeyboard)},
      {"GetNetworkMouse", GO(GetNetworkMouse)},
      {"GetNetworkOwner", GO(GetNetworkOwner)},
      {"ChangeNetworkOwner", GO(ChangeNetworkOwner)},
      {"GetNumberOfCollidedSprites", GO(NumberOfCollidedSprites)},
      {"GetNumberOfCollidedCircles", GO(NumberOfCollided<&CollisionResultsHandle::GetNumberOfCollidedCircles>)},
      {"GetNumberOfCollidedLineSegments",
       GO(NumberOfCollided<&CollisionResultsHandle::GetNumberOfCollidedLineSegments>)},
      {"GetNumberOfCollidedTileMaps", GO(NumberOfCollided<&CollisionResultsHandle::GetNumberOfCollidedTileMaps>)},
      {"GetCollidedSprite", GO(GetCollidedSprite)},
      {"GetCollidedTileMap", &Nothing},
      {"IsCollidedWithSprite", GO(IsCollidedWithSprite)},
      {"IsCollidedWithSpriteLineSegment", GO(CollidedWithId<&CollisionResultsHandle::IsCollidedWithSpriteLineSegment>)},
      {"IsCollidedWithSpriteCircle", GO(CollidedWithId<&CollisionResultsHandle::IsCollidedWithSpriteCircle>)},
      {"IsCollidedWithLineSegment", GO(CollidedWithId<&CollisionResultsHandle::IsCollidedWithLineSegment>)},
      {"IsCollidedWithCircle", GO(CollidedWithId<&CollisionResultsHandle::IsCollidedWithCircle>)},
      {"IsCollidedWithTileMap", GO(IsCollidedWithTileMap)},
      {"IsMyLineSegmentCollided", GO(IsMyShapeCollided<true>)},
      {"IsMyCircleCollided", GO(IsMyShapeCollided<false>)},
      {"GetTileMapNewEntries_UsingBoundingRectangle", GO((TileMapEntries<true, false>))},
      {"GetTileMapStaticEntries_UsingBoundingRectangle", GO((TileMapEntries<false, false>))},
      {"GetTileMapNewEntries_UsingHotSpot", GO((TileMapEntries<true, true>))},
      {"GetTileMapStaticEntries_UsingHotSpot", GO((TileMapEntries<false, true>))},
      {"GetCollidedCircleData",
       GO((CollidedData<Collision2D::CIR_C, &CollisionResultsHandle::GetCollidedCircleData, &Collision2D::CreateCIR_C>))},
      {"GetCollidedLineSegmentData",
       GO((CollidedData<Collision2D::LNS_C, &CollisionResultsHandle::GetCollidedLineSegmentData,
                        &Collision2D::CreateLNS_C>))},
      {"GetCollidedTileMapData",
       GO((CollidedData<Collision2D::TMAP_C, &CollisionResultsHandle::GetCollidedTileMapData,
                        &Collision2D::CreateTMAP_C>))},
      {"GetCollidedSpriteData", GO(CollidedSpriteData)},
      {"SetScript", &Forward<&GameObject::SetScript, GameObject>},
      {"RunScript", GO(RunScript)},
  };
  if (sprite) {
    // The sprite's order: no ChangeNetworkOwner, AddManagedObject last.
    std::vector<MethodRecord> reordered;
    // Keeps the entry found in the loop until the others have been copied. It is value-initialised
    // so that it holds no stray pointers before then.
    MethodRecord managed{};
    for (const MethodRecord& record : records) {
      // The string_view makes the comparisons below go by the characters of the name and not by
      // the address of a literal.
      const std::string_view name = record.name;
      if (name == "ChangeNetworkOwner") continue;
      if (name == "AddManagedObject") {
        managed = record;
        continue;
      }
      reordered.push_back(record);
    }
    // Appended after the loop, which is what makes it last; the other entries keep their order.
    // The result is one shorter than the full list, because one entry is dropped and this one is
    // just moved.
    reordered.push_back(managed);
    records = std::move(reordered);
  }
  return records;
}

// Puts together the table of a class derived from the game object: the common entries without the
// five named below, then the two for network data, then the class's own.
std::vector<MethodRecord> DerivedRecords(std::vector<MethodRecord> own) {
  using namespace game_object_local;
  std::vector<MethodRecord> records;
  // The temporary list lives until the loop ends, so the references into it hold; push_back copies
  // each record that is kept.
  for (const MethodRecord& record : GameObjectRecords(false)) {
    const std::string_view name = record.name;
    // Filtered by exact name, so an entry renamed in GameObjectRecords must be renamed here too,
    // or it would turn up in the derived tables.
    if (name == "ChangeNetworkOwner" || name == "GetCollidedCircleData" || name == "GetCollidedLineSegmentData" ||
        name == "GetCollidedTileMapData" || name == "GetCollidedSpriteData") {
      continue;
    }
    records.push_back(record);
  }
  records.push_back({"SaveNetworkData", GO(SaveNetworkData)});
  records.push_back({"LoadNetworkData", GO(LoadNetworkData)});
  // The class's own entries go last, in the order given. Nothing here removes duplicates: an own
  // entry with the name of a common one leaves both in the list.
  records.insert(records.end(), own.begin(), own.end());
  return records;
}

// Handed out singly because neither GameObjectRecords nor DerivedRecords has a "Clone" entry; a
// class whose objects scripts may copy has to add this one itself.
Lua::MethodRecord GameObjectCloneRecord() { return {"Clone", GO(game_object_local::Clone)}; }
// DerivedRecords adds this entry and the next by itself, so they are of use to tables that are put
// together another way; adding them to a derived list would make them appear twice.
Lua::MethodRecord SaveNetworkDataRecord() { return {"SaveNetworkData", GO(game_object_local::SaveNetworkData)}; }
Lua::MethodRecord LoadNetworkDataRecord() { return {"LoadNetworkData", GO(game_object_local::LoadNetworkData)}; }

const Lua::ScriptClass& GameObjectClass() {
  // The list is built once, on the first call, and the same table is returned from then on, so
  // references to it stay good. It is the full list in its original order, with ChangeNetworkOwner
  // and the collided-data entries that derived tables leave out.
  static const Lua::ScriptClass scriptClass{"GameObject", GameObjectRecords(false)};
  return scriptClass;
}

#undef GO

}  // namespace Halvex::ScriptTables

// The script table of the layer.

#include "collision2d/Collision_CollisionEngine.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace layer_local {

// ---- Layer ----

#define LY(f) &Typed<Layer, &f>

// The layer gives its two scales separately; scripts receive them as one vector.
int LayerGetScale(lua_State* state, Layer& l) { return PushVector(state, Math::Vector2D(l.GetScaleX(), l.GetScaleY())); }

// The layer is asked only for a collision ID, and the object behind it is looked up again on each
// call. A script gets no result when there is no collision engine or when the engine has no layer
// for that ID.
int GetLayerCollision(lua_State* state, Layer& l) {
  Collision2D::CollisionEngine* engine = Internal::Engines().collision;
  Collision2D::CollisionLayer* layer = engine ? engine->GetLayer(l.GetCollisionId()) : nullptr;
  if (!layer) return 0;
  return PushCollisionObject(state, layer);
}

// Takes the object, an optional network flag and an optional owning player. Left-out arguments
// become false and null.
int AddGameObject(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  auto* object = Lua::ToObjectAs<GameObject>(state, 1);
  if (!object) return 0;
  const bool network = Top(state) >= 2 && FlagAt(state, 2);
  HvxPlayer* owner = Top(state) >= 3 ? Lua::ToObjectAs<HvxPlayer>(state, 3) : nullptr;
  // The call's outcome is read back from the object: only if its layer is now this one is it
  // adopted. If it was not added, whatever the script layer holds for a copy made by a script
  // stays in place.
  l.AddGameObject(object, network, owner);
  // A copy a script made now belongs to the layer.
  if (object->GetLayer() == &l) Lua::AdoptScriptMade(object);
  return 0;
}

// Creates the object from a name and returns it to the script. A missing name ends the call
// quietly, while a name of the wrong type is an argument error.
int AddNetworkGameObject(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  HvxPlayer* owner = Top(state) >= 2 ? Lua::ToObjectAs<HvxPlayer>(state, 2) : nullptr;
  GameObject* object = l.AddNetworkGameObject(Lua::ToCoreString(state, 1), owner);
  // A failed creation and a failed push look the same to the script: no result.
  if (!object || object->PushToScript(state) <= 0) return 0;
  return 1;
}

// An argument that is not a game object is ignored without an error.
int RemoveGameObject(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  if (auto* object = Lua::ToObjectAs<GameObject>(state, 1)) l.RemoveGameObject(object);
  return 0;
}

// Takes a point, then a number or a second point, then z and an optional user ID. All numbers are
// checked before the layer is changed.
int LayerAddCollisionData(lua_State* state, Layer& l) {
  if (Top(state) < 3 || !lua_istable(state, 1)) return 0;
  HVX_NUMBER(z, 3);
  double userId = 0;
  if (Top(state) >= 4 && !NumberAt(state, 4, userId)) return Lua::kArgumentError;
  const Math::Vector2D first = Lua::GetPoint2D(state, 1);
  // The cast keeps only the low eight bits, so a z of 260 is stored as 4.
  const auto zByte = static_cast<std::uint8_t>(Lua::ToU32(z));
  // The type of the second argument picks the overload: (p, 5, 2) adds p with 5.0, z 2 and user ID
  // 0, while a table there is read as a second point. lua_type does not convert, so the string "5"
  // matches neither branch and adds nothing.
  if (lua_type(state, 2) == LUA_TNUMBER) {
    l.AddCollisionData(first, Lua::ToF32(lua_tonumber(state, 2)), zByte, Lua::ToU32(userId));
  } else if (lua_istable(state, 2)) {
    l.AddCollisionData(first, Lua::GetPoint2D(state, 2), zByte, Lua::ToU32(userId));
  }
  return 0;
}

int ReadStaticCollision(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  const Core::String path = Lua::ToCoreString(state, 1);
  // The path comes from a script, so it has to pass this test before the layer opens it. A refused
  // path gives no error, and the script is not told.
  if (!IsGameFile(path)) return 0;
  l.ReadInformation_StaticCollision(path);
  return 0;
}

// The first argument must be a table holding a point; otherwise the call returns quietly and the
// layer keeps its settings.
int SetCollisionProperties(lua_State* state, Layer& l) {
  if (Top(state) < 3 || !lua_istable(state, 1)) return 0;
  HVX_NUMBER(width, 2);
  HVX_NUMBER(height, 3);
  // The last argument is fixed at 100, so scripts cannot change it. Width and height are converted
  // to integers first.
  l.SetCollisionProperties(Lua::GetPoint2D(state, 1), Lua::ToI32(width), Lua::ToI32(height), 100);
  return 0;
}

// The layer fills a local vector, so the script's list shows the objects present at the time of
// the call and does not follow later changes.
int LayerGetGameObjects(lua_State* state, Layer& l) {
  std::vector<GameObject*> objects;
  l.GetGameObjects(objects);
  return PushObjectList(state, objects);
}

}  // namespace layer_local
}  // namespace

// Plain setters and getters are forwarded. The LY entries are those that check arguments, choose
// an overload or build a result from several values. The strings are the names scripts call, so
// renaming one breaks scripts even though the C++ still compiles.
const Lua::ScriptClass& LayerClass() {
  using namespace layer_local;
  static const Lua::ScriptClass scriptClass{
      "Layer",
      {
          {"SetName", &Forward<&Layer::SetName>},
          {"GetName", &Forward<&Layer::GetName>},
          {"SetZOrder", &Forward<&Layer::SetZOrder>},
          {"GetZOrder", &Forward<&Layer::GetZOrder>},
          {"SetScale", &Forward<&Layer::SetScale>},
          {"GetScale", LY(LayerGetScale)},
          {"SetRotation", &Forward<&Layer::SetRotation>},
          {"GetRotation", &Forward<&Layer::GetRotation>},
          {"GetIndex", &Forward<&Layer::GetIndex>},
          {"GetLayerCollision", LY(GetLayerCollision)},
          {"AddGameObject", LY(AddGameObject)},
          {"AddNetworkGameObject", LY(AddNetworkGameObject)},
          {"RemoveGameObject", LY(RemoveGameObject)},
          {"AddCollisionData", LY(LayerAddCollisionData)},
          {"ReadInformation_StaticCollision", LY(ReadStaticCollision)},
          {"SetCollisionProperties", LY(SetCollisionProperties)},
          {"GetCollisionId", &Forward<&Layer::GetCollisionId>},
          {"GetGameObjects", LY(LayerGetGameObjects)},
          {"GetGameObjectsCount", &Forward<&Layer::GetGameObjectsCount>},
          {"SetVisibleCollisionData", &Forward<&Layer::SetVisibleCollisionData>},
          {"GetVisibleCollisionData", &Forward<&Layer::GetVisibleCollisionData>},
          {"SetCollisionDataColor", &Forward<&Layer::SetCollisionDataColor>},
          {"GetCollisionDataColor", &Forward<&Layer::GetCollisionDataColor>},
          {"SetVisibleLayerPartition", &Forward<&Layer::SetVisibleLayerPartition>},
          {"GetVisibleLayerPartition", &Forward<&Layer::GetVisibleLayerPartition>},
          {"SetLayerPartitionColor", &Forward<&Layer::SetLayerPartitionColor>},
          {"GetLayerPartitionColor", &Forward<&Layer::GetLayerPartitionColor>},
      }};
  return scriptClass;
}

#undef LY

}  // namespace Halvex::ScriptTables

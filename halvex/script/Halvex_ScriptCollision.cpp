// Collision objects pushed under the script class of their own type, and
// the registration of the collision tables.

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_DynamicPrimitives.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "collision2d/Collision_TileMap.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Internal_ScriptCollision.h"

namespace Halvex::ScriptTables {

using Dynamic = C2::DynamicObject;
using Engine = C2::CollisionEngine;
using Layer = C2::CollisionLayer;

// The casts run from top to bottom and the first match decides the name. A StaticCollisionCircle,
// for example, fails the six casts before its own and stops at the seventh. A type that derives
// from another one tested here must therefore come before its base, or its handles get the base's
// methods.
int PushCollisionObject(lua_State* state, C2::ScriptSlots* object) {
  // Null still pushes one value, so the caller can return this result directly as its count.
  if (!object) {
    lua_pushnil(state);
    return 1;
  }
  // Kept when no cast below succeeds.
  const char* name = "CollisionObject";
  if (dynamic_cast<Dynamic*>(object)) {
    name = "DynamicObject";
  } else if (dynamic_cast<Engine*>(object)) {
    name = "CollisionEngine";
  } else if (dynamic_cast<Layer*>(object)) {
    name = "CollisionLayer";
  } else if (dynamic_cast<C2::DynamicCollisionCircle*>(object)) {
    name = "DynamicCollisionCircle";
  } else if (dynamic_cast<C2::DynamicCollisionLineSegment*>(object)) {
    name = "DynamicCollisionLineSegment";
  } else if (dynamic_cast<C2::DynamicCollisionHotSpot*>(object)) {
    name = "DynamicCollisionHotSpot";
  } else if (dynamic_cast<C2::StaticCollisionCircle*>(object)) {
    name = "StaticCollisionCircle";
  } else if (dynamic_cast<C2::StaticCollisionLineSegment*>(object)) {
    name = "StaticCollisionLineSegment";
  } else if (dynamic_cast<C2::CollisionActor*>(object)) {
    name = "CollisionActor";
  } else if (dynamic_cast<C2::CollisionAnimation*>(object)) {
    name = "CollisionAnimation";
  } else if (dynamic_cast<C2::CollisionFrame*>(object)) {
    name = "CollisionFrame";
  } else if (dynamic_cast<C2::TileMap*>(object)) {
    // The script name differs from the C++ type here; scripts know a TileMap as CollisionTileMap.
    name = "CollisionTileMap";
  } else if (dynamic_cast<C2::Tile*>(object)) {
    name = "Tile";
  } else if (dynamic_cast<C2::Cell*>(object)) {
    name = "Cell";
  }
  // The name only selects the metatable. Methods bound through TypedSlots cast the object again
  // before they use it.
  return Lua::PushSlots(state, object, name);
}

// Must run before the state's metatables are built, since those cover just the classes known by
// then. No guard stands here, so harmless repetition rests on AddScriptClass.
void AddCollisionScriptClasses() {
  // A new collision class needs its table in this list and, if its objects are pushed as handles,
  // a cast in PushCollisionObject too.
  for (const Lua::ScriptClass* scriptClass :
       {&LineSegment2DClass(), &Circle2DClass(), &Ray2DClass(), &Line2DClass(), &HvxRectClass(), &DynamicObjectClass(),
        &CollisionEngineClass(), &CollisionLayerClass(), &DynamicCollisionCircleClass(),
        &DynamicCollisionLineSegmentClass(), &DynamicCollisionHotSpotClass(), &StaticCollisionCircleClass(),
        &StaticCollisionLineSegmentClass(), &CollisionActorClass(), &CollisionAnimationClass(),
        &CollisionFrameClass(), &CollisionTileMapClass(), &TileClass(), &CellClass()}) {
    Lua::AddScriptClass(scriptClass);
  }
}

}  // namespace Halvex::ScriptTables

#pragma once
// The script form of the collision library and of the 2-D shapes: the hit
// records converted to script tables, the collision engine, its layers,
// dynamic objects and primitives as handles, and the shapes and rectangles
// as values a script owns. The collision library does not link the
// interpreter, so all of it lives here.

#include "collision2d/Collision_Records.h"
#include "halvex/script/Halvex_ScriptBinding.h"

namespace Collision2D {

class CollisionActor;

// Each converter leaves the record's table on top of the stack and answers
// its index; a null record answers -1 and pushes nothing. The tables come
// from the script globals "CreateBRECT_C" and the others (a plain table
// when the global is missing, fails or gives no table).
int PushHvxRect(lua_State* state, const HvxRect& rectangle);
int CreateBRECT_C(lua_State* state, const BRECT_C* record);
int CreateCIR_C(lua_State* state, const CIR_C* record);
int CreateLNS_C(lua_State* state, const LNS_C* record);
int CreateDGEO_C(lua_State* state, const DGEO_C* record);
int CreateTMAP_C(lua_State* state, const TMAP_C* record);
int CreateTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* record);
int CreateTMAP_DATA(lua_State* state, const TMAP_DATA* record);
// Four-entry arrays filled through the script global "CreateArrayTable".
int PushPointArray(lua_State* state, const Math::Vector2D* points);
int PushVectorArray(lua_State* state, const Math::Vector2D* vectors);
int PushIdArray(lua_State* state, const std::uint32_t* ids);

}  // namespace Collision2D

namespace Halvex::ScriptTables {

const Lua::ScriptClass& LineSegment2DClass();
const Lua::ScriptClass& Circle2DClass();
const Lua::ScriptClass& Ray2DClass();
const Lua::ScriptClass& Line2DClass();
const Lua::ScriptClass& HvxRectClass();
const Lua::ScriptClass& DynamicObjectClass();
const Lua::ScriptClass& CollisionEngineClass();
const Lua::ScriptClass& CollisionLayerClass();
const Lua::ScriptClass& DynamicCollisionCircleClass();
const Lua::ScriptClass& DynamicCollisionLineSegmentClass();
const Lua::ScriptClass& DynamicCollisionHotSpotClass();
const Lua::ScriptClass& StaticCollisionCircleClass();
const Lua::ScriptClass& StaticCollisionLineSegmentClass();
// Frames, animations and actors, and what makes them
// (Halvex_ScriptCollisionActor.cpp).
const Lua::ScriptClass& CollisionActorClass();
const Lua::ScriptClass& CollisionAnimationClass();
const Lua::ScriptClass& CollisionFrameClass();
// The game takes an actor a script made, with its animations and frames,
// out of the script layer's keeping; false for an actor no script made.
bool AdoptScriptActor(Collision2D::CollisionActor* actor);
// Tile maps, their tiles and cells (Halvex_ScriptTileMap.cpp).
const Lua::ScriptClass& CollisionTileMapClass();
const Lua::ScriptClass& TileClass();
const Lua::ScriptClass& CellClass();

// Pushes a collision object under the script class of its own type (nil
// for null; a handle without methods for a type scripts have no table for).
int PushCollisionObject(lua_State* state, Collision2D::ScriptSlots* object);

// The collision tables; idempotent.
void AddCollisionScriptClasses();

}  // namespace Halvex::ScriptTables

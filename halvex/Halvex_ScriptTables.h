#pragma once
// The script classes of the game, level, camera, session advertisement,
// game object and sprite (and the mass-properties value they hand out).

#include "halvex/Halvex_ScriptBinding.h"

namespace Halvex::ScriptTables {

const Lua::ScriptClass& GameClass();
const Lua::ScriptClass& LevelClass();
const Lua::ScriptClass& CameraClass();
const Lua::ScriptClass& BroadcastClass();
const Lua::ScriptClass& GameObjectClass();
const Lua::ScriptClass& SpriteClass();
const Lua::ScriptClass& MassPropertiesClass();

// The game object's records as the game object (sprite: false) or the
// sprite (true) lists them, and those of a class derived from the game
// object other than the sprite: the game object's without the owner change
// and the four hit-record reads, then SaveNetworkData, LoadNetworkData and
// its own. Tables of further game-object classes are built with it.
std::vector<Lua::MethodRecord> GameObjectRecords(bool sprite);
std::vector<Lua::MethodRecord> DerivedRecords(std::vector<Lua::MethodRecord> own);

}  // namespace Halvex::ScriptTables

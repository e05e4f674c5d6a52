#pragma once
// The script classes of the halvex library and of the engine classes
// scripts reach through it. Each class's table is in the file named after
// it (Halvex_ScriptLayer.cpp, ...); small related classes share one named
// for their group (emitters, shapes, collision primitives, input, physics,
// GUI, the network's HvxNet, players, groups and advertisements).

#include "halvex/script/Halvex_ScriptBinding.h"

namespace Physics2D {
class RigidBody;
}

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
// The Clone entry shared by the game-object classes that have one, and the
// network-data entries the sprite lists among its own.
Lua::MethodRecord GameObjectCloneRecord();
Lua::MethodRecord SaveNetworkDataRecord();
Lua::MethodRecord LoadNetworkDataRecord();

// Every table of the halvex library and of the engine classes it shows;
// idempotent.
void AddHalvexScriptClasses();
// Hands the glue the tables, PushEngineObject and the HUD global (done at
// start-up by every program that links the bindings).
void InstallBindings();

// Pushes an engine object under its script class (players, groups, input
// devices and the classes that push themselves); no value for null.
int PushEngineObject(lua_State* state, Core::Object* object);

// The tables of the other game-facing classes.
const Lua::ScriptClass& LayerClass();
const Lua::ScriptClass& ViewportClass();
const Lua::ScriptClass& TextClass();
const Lua::ScriptClass& SoundClass();
const Lua::ScriptClass& SpriteAnimationClass();
const Lua::ScriptClass& JukeBoxClass();
const Lua::ScriptClass& ParticleSystemClass();
// One per emitter class, by its script name ("PointEmitter", ...).
const Lua::ScriptClass& EmitterClass(int which);
constexpr int kEmitterClassCount = 7;
const Lua::ScriptClass& HvxPlayerClass();
const Lua::ScriptClass& HvxGroupClass();
const Lua::ScriptClass& HvxNetClass();
// The token scripts hold for the game's network object (its calls go to
// the game's current one).
int PushNetworkToken(lua_State* state);
void AddObjectScriptClasses();
// Scripts name files of the game's own folder only: a path that leads out
// of it, or to something that is not a plain file (a device, a pipe), is
// refused.
bool IsGameFile(const Core::String& path);

// The keyboard's and the mouse's tables ("KeyboardImp", "MouseImp").
const Lua::ScriptClass& KeyboardClass();
const Lua::ScriptClass& MouseClass();
void AddInputScriptClasses();

// The physics tables; the mass properties' methods (its class is the
// value class MassPropertiesClass).
const Lua::ScriptClass& PhysicsEngineClass();
const Lua::ScriptClass& RigidBodyClass();
const Lua::ScriptClass& JointClass();
const Lua::ScriptClass& ForceClass();
// The contact, the joint kinds and the force kinds: each under its own
// class name, with its base's methods (they have no tables of their own).
const std::vector<Lua::ScriptClass>& PhysicsKindClasses();
std::vector<Lua::MethodRecord> MassPropertiesRecords();
void AddPhysicsScriptClasses();
// A body's set of forces, held through a handle to its body
// (Halvex_ScriptForces.cpp); adding it installs Forces::PushToScript.
const Lua::ScriptClass& ForcesClass();
// AddForce and RemoveForce on a body, as the body's table and the set of
// forces' table both bind them.
int BodyAddForce(lua_State* state, Physics2D::RigidBody& body);
int BodyRemoveForce(lua_State* state, Physics2D::RigidBody& body);
void AddForcesScriptClass();

// The script globals that make collision frames, animations, actors and
// rectangles ("CreateCollisionFrame", ...); what they made and the game did
// not adopt goes with the state (Halvex_ScriptCollisionActor.cpp).
void AddCollisionBuilders(lua_State* state);

// The GUI tables. Controls, forms, buttons and radio buttons are pushed by
// PushEngineObject; rectangles are values ("NRectangle"); the HUD is a
// token whose calls go to the current HUD.
const Lua::ScriptClass& HUDClass();
const Lua::ScriptClass& FormClass();
const Lua::ScriptClass& ControlClass();
const Lua::ScriptClass& ButtonClass();
const Lua::ScriptClass& RadioButtonClass();
const Lua::ScriptClass& NRectangleClass();
int PushHUDToken(lua_State* state);
// Sizes as scripts see them: a table with Width and Height (made by the
// script global "CreateSize" when there is one). ReadSize answers false,
// with (0, 0), for a value that is not a table.
bool ReadSize(lua_State* state, int index, float& width, float& height);
int PushSize(lua_State* state, double width, double height);
void AddGuiScriptClasses();

}  // namespace Halvex::ScriptTables

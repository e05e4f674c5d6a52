// Script tables of the layer, viewport, text, sound, sprite animation,
// JukeBox, particle system and emitters, and of the network's players,
// groups and network object. The game-object classes among them repeat the
// game object's entries (DerivedRecords).

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "collision2d/Collision_CollisionEngine.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_RadioButton.h"
#include "halvex/Internal_ScriptArgs.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_CircleEmitter.h"
#include "halvex/Halvex_DiskEmitter.h"
#include "halvex/Halvex_FilledRectangleEmitter.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_HvxNet.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LineEmitter.h"
#include "halvex/Halvex_ParticleEmitter.h"
#include "halvex/Halvex_ParticleSystem.h"
#include "halvex/Halvex_PointEmitter.h"
#include "halvex/Halvex_RectangleEmitter.h"
#include "halvex/Halvex_ScriptBinding.h"
#include "halvex/Halvex_ScriptCollision.h"
#include "halvex/Halvex_ScriptTables.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Internal_EngineSet.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_System.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_Joint.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {


// Follows Lua's own truth rule: nil, false and a missing argument give false, everything else
// gives true. A script that passes 0 or an empty string therefore switches the flag on.
bool FlagAt(lua_State* state, int i) { return lua_toboolean(state, i) != 0; }

// Returns 1, the count of results that Lua expects from a binding, so a caller can end with
// "return PushBool(...)". The number, vector and color helpers below keep the same convention.
int PushBool(lua_State* state, bool value) {
  lua_pushboolean(state, value ? 1 : 0);
  return 1;
}
int PushNumber(lua_State* state, double value) {
  lua_pushnumber(state, value);
  return 1;
}
// For directions, scales and other vectors. Positions go out through Lua::PushPoint2D instead, so
// pick the helper by what the value means.
int PushVector(lua_State* state, const Math::Vector2D& v) {
  Lua::PushVector2D(state, v.x, v.y);
  return 1;
}
int PushColor(lua_State* state, const Math::Color& c) {
  Lua::PushColor(state, c.r, c.g, c.b, c.a);
  return 1;
}

// Asks the game anew at each call and keeps no pointer, so a network engine that appears or goes
// away later is noticed. Callers must expect null, which comes back both without a game and
// without a network engine.
HvxNet* Network() {
  Game* game = Game::GetInstance();
  return game ? game->GetNetworkEngine() : nullptr;
}

// ---- Layer ----

#define LY(f) &Typed<Layer, &f>

// Joins the two separate scale getters into one vector, so a script gets a single value and not
// two numbers.
int LayerGetScale(lua_State* state, Layer& l) { return PushVector(state, Math::Vector2D(l.GetScaleX(), l.GetScaleY())); }

// Finds the collision layer through the layer's collision id, not through a stored pointer.
// Without a collision engine, or with an id the engine doesn't know, the script gets no result,
// which reads as nil in an expression.
int GetLayerCollision(lua_State* state, Layer& l) {
  Collision2D::CollisionEngine* engine = Internal::Engines().collision;
  Collision2D::CollisionLayer* layer = engine ? engine->GetLayer(l.GetCollisionId()) : nullptr;
  if (!layer) return 0;
  return PushCollisionObject(state, layer);
}

// Arguments are the object, an optional network flag and an optional owning player. Left out, the
// last two become false and null. Something other than a game object in the first place ends the
// call without an error.
int AddGameObject(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  auto* object = Lua::ToObjectAs<GameObject>(state, 1);
  if (!object) return 0;
  const bool network = Top(state) >= 2 && FlagAt(state, 2);
  HvxPlayer* owner = Top(state) >= 3 ? Lua::ToObjectAs<HvxPlayer>(state, 3) : nullptr;
  // The outcome is read from the object afterwards: only if it now names this layer as its own is
  // the script's ownership given up. An object that didn't end up here stays with the script.
  l.AddGameObject(object, network, owner);
  // A copy a script made now belongs to the layer.
  if (object->GetLayer() == &l) Lua::AdoptScriptMade(object);
  return 0;
}

// Unlike AddGameObject, this takes a string and lets the layer make the object, which is then
// returned to the script. A missing argument is ignored quietly, but one of the wrong type is an
// argument error. lua_isstring also accepts numbers, as Lua converts them to text.
int AddNetworkGameObject(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  HvxPlayer* owner = Top(state) >= 2 ? Lua::ToObjectAs<HvxPlayer>(state, 2) : nullptr;
  GameObject* object = l.AddNetworkGameObject(Lua::ToCoreString(state, 1), owner);
  if (!object || object->PushToScript(state) <= 0) return 0;
  return 1;
}

int RemoveGameObject(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  if (auto* object = Lua::ToObjectAs<GameObject>(state, 1)) l.RemoveGameObject(object);
  return 0;
}

// Arguments are a point, then a number or a second point, then z, then an optional user id that
// defaults to 0. The type of the second argument selects the overload of Layer::AddCollisionData.
int LayerAddCollisionData(lua_State* state, Layer& l) {
  if (Top(state) < 3 || !lua_istable(state, 1)) return 0;
  HVX_NUMBER(z, 3);
  double userId = 0;
  if (Top(state) >= 4 && !NumberAt(state, 4, userId)) return Lua::kArgumentError;
  const Math::Vector2D first = Lua::GetPoint2D(state, 1);
  // Only the low eight bits of the unsigned value survive this cast, so z wraps at 256: a 257
  // arriving here is stored as 1. Scripts should stay within 0 to 255.
  const auto zByte = static_cast<std::uint8_t>(Lua::ToU32(z));
  // lua_type is strict where lua_isnumber would also accept a numeric string. A string such as "5"
  // is thus neither a number nor a table here, and the call adds nothing and reports nothing.
  if (lua_type(state, 2) == LUA_TNUMBER) {
    l.AddCollisionData(first, Lua::ToF32(lua_tonumber(state, 2)), zByte, Lua::ToU32(userId));
  } else if (lua_istable(state, 2)) {
    l.AddCollisionData(first, Lua::GetPoint2D(state, 2), zByte, Lua::ToU32(userId));
  }
  return 0;
}

// The script chooses the path, so IsGameFile is asked before the layer reads anything. A path
// outside the game's directory, or one that names no regular file, ends the call without an error
// message.
int ReadStaticCollision(lua_State* state, Layer& l) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  const Core::String path = Lua::ToCoreString(state, 1);
  if (!IsGameFile(path)) return 0;
  l.ReadInformation_StaticCollision(path);
  return 0;
}

int SetCollisionProperties(lua_State* state, Layer& l) {
  if (Top(state) < 3 || !lua_istable(state, 1)) return 0;
  HVX_NUMBER(width, 2);
  HVX_NUMBER(height, 3);
  // The last argument is fixed at 100 for scripts; they can set the point, the width and the
  // height but have no way to pass another value for it.
  l.SetCollisionProperties(Lua::GetPoint2D(state, 1), Lua::ToI32(width), Lua::ToI32(height), 100);
  return 0;
}

// The layer fills a local list that is then turned into a script table. The table is a snapshot:
// objects added to or removed from the layer later don't change it.
int LayerGetGameObjects(lua_State* state, Layer& l) {
  std::vector<GameObject*> objects;
  l.GetGameObjects(objects);
  return PushObjectList(state, objects);
}

// ---- Viewport ----

#define VP(f) &Typed<Viewport, &f>

// Gives four separate results in the order x, y, width, height. The returned count must match the
// number of pushes, or the script would lose values or pick up its own arguments.
int ViewportGet(lua_State* state, Viewport& v) {
  lua_pushnumber(state, v.GetPositionX());
  lua_pushnumber(state, v.GetPositionY());
  lua_pushnumber(state, v.GetWidth());
  lua_pushnumber(state, v.GetHeight());
  return 4;
}

// A coordinate as the viewport keeps it: a 32-bit float, truncated.
std::int32_t Coordinate(double value) { return Lua::ToI32(static_cast<double>(Lua::ToF32(value))); }

// Takes either one point table or two numbers, told apart by the argument count alone. A single
// number is ignored, and arguments after the second are not looked at. Both forms pass through
// Coordinate, so they round the same way.
int ViewportSetPosition(lua_State* state, Viewport& v) {
  const int n = Top(state);
  if (n < 1) return 0;
  if (n == 1) {
    if (!lua_istable(state, 1)) return 0;
    const Math::Vector2D p = Lua::GetPoint2D(state, 1);
    v.SetPosition(Coordinate(p.x), Coordinate(p.y));
    return 0;
  }
  HVX_NUMBER(x, 1);
  HVX_NUMBER(y, 2);
  v.SetPosition(Coordinate(x), Coordinate(y));
  return 0;
}
// One body for SetPositionX and SetPositionY. The setter is a template argument, so each use
// becomes a plain function of its own that the VP macro can take the address of. Going through
// Coordinate keeps these consistent with SetPosition.
template <void (Viewport::*Set)(std::int32_t)>
int ViewportSetCoordinate(lua_State* state, Viewport& v) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  (v.*Set)(Coordinate(value));
  return 0;
}
// Returns one point, while Get returns the same coordinates as separate numbers followed by the
// size.
int ViewportGetPosition(lua_State* state, Viewport& v) {
  Lua::PushPoint2D(state, v.GetPositionX(), v.GetPositionY());
  return 1;
}
int ViewportSetClearColor(lua_State* state, Viewport& v) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  v.SetClearColor(Lua::GetColor(state, 1));
  return 0;
}
// The viewport holds no count on its camera: only a camera that a layer
// holds is taken, as game code does.
int ViewportSetCamera(lua_State* state, Viewport& v) {
  if (Top(state) < 1) return 0;
  auto* camera = Lua::ToObjectAs<Camera>(state, 1);
  // A camera without a layer is refused here, before the viewport stores the pointer. The script
  // sees no error, and the viewport keeps the camera it had.
  if (!camera || !camera->GetLayer()) return 0;
  v.SetCamera(camera);
  return 0;
}
// The camera pushes itself, so the script gets the table of its actual class. With no camera set,
// or if the push fails, there is no result.
int ViewportGetCamera(lua_State* state, Viewport& v) {
  Camera* camera = v.GetCamera();
  if (!camera || camera->PushToScript(state) <= 0) return 0;
  return 1;
}
int ViewportSetBackground(lua_State* state, Viewport& v) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  v.SetBackground(Lua::ToCoreString(state, 1));
  return 0;
}

// ---- Sound ----

#define SD(f) &Typed<Sound, &f>

// The flag is optional: Play() does the same as Play(false).
int SoundPlay(lua_State* state, Sound& s) {
  s.Play(Top(state) >= 1 && FlagAt(state, 1));
  return 0;
}
// Serves Stop, Pause and Rewind. The bool that these members return is dropped, so a script can't
// tell from the call whether it had an effect; IsPlaying is there for asking.
template <bool (Sound::*Do)()>
int SoundDo(lua_State* state, Sound& s) {
  (void)state;
  (s.*Do)();
  return 0;
}

// ---- Sprite animation ----

#define SA(f) &Typed<SpriteAnimation, &f>

// Shared by the setters for the first and last frame of the loop. The script's number is converted
// by SpriteAnimation itself, in the same way as in AnimationGetFrameDelay, so one number means the
// same frame in both places.
template <void (SpriteAnimation::*Set)(std::uint32_t)>
int AnimationSetFrame(lua_State* state, SpriteAnimation& a) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(frame, 1);
  (a.*Set)(SpriteAnimation::FrameIndexFromNumber(frame));
  return 0;
}
int AnimationGetFrameDelay(lua_State* state, SpriteAnimation& a) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(frame, 1);
  return PushNumber(state, a.GetFrameDelay(SpriteAnimation::FrameIndexFromNumber(frame)));
}

// ---- JukeBox ----

#define JB(f) &Typed<JukeBox, &f>

// Without an argument, PlayTrack receives -1, exactly as if the script had passed -1 itself. What
// a negative index selects is decided by the JukeBox, not here.
int PlayMusic(lua_State* state, JukeBox& j) {
  std::int32_t index = -1;
  if (Top(state) >= 1) {
    HVX_NUMBER(value, 1);
    index = Lua::ToI32(value);
  }
  j.PlayTrack(index);
  return 0;
}
int SetMusicVolume(lua_State* state, JukeBox& j) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(volume, 1);
  double fade = 0;
  // The fade stays 0 only when the argument is absent. If one is given and NumberAt refuses it,
  // the call fails before the volume is touched, so there is no half-applied change.
  if (Top(state) >= 2 && !NumberAt(state, 2, fade)) return Lua::kArgumentError;
  j.SetMusicVolume(Lua::ToF32(volume), Lua::ToF32(fade));
  return 0;
}
// Serves the commands that take nothing and return nothing: stop, pause, rewind, next and previous
// track. Arguments from the script are ignored.
template <void (JukeBox::*Do)()>
int JukeBoxDo(lua_State* state, JukeBox& j) {
  (void)state;
  (j.*Do)();
  return 0;
}

// ---- Particle system ----

#define PS(f) &Typed<ParticleSystem, &f>

// A number goes to the overload that takes an unsigned number, a viewport object to the one that
// takes a pointer. Anything else gives no result at all, which a script can tell from false by
// comparing with nil.
int ParticleIsInViewport(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 1) return 0;
  if (lua_type(state, 1) == LUA_TNUMBER) return PushBool(state, p.IsInViewport(Lua::ToU32(lua_tonumber(state, 1))));
  if (auto* viewport = Lua::ToObjectAs<Viewport>(state, 1)) return PushBool(state, p.IsInViewport(viewport));
  return 0;
}
// After the system has taken the emitter, the script's claim on it is given up, which matters for
// emitters that came from Clone. Without that step both the script side and the system would count
// as its owner.
int SetEmitter(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 1) return 0;
  if (auto* emitter = Lua::ToObjectAs<ParticleEmitter>(state, 1)) {
    p.SetEmitter(emitter);
    Lua::AdoptScriptMade(emitter);
  }
  return 0;
}
// With no emitter set the script gets no result. Otherwise the emitter pushes itself, so it
// arrives under its own class and not just as a ParticleEmitter.
int GetEmitter(lua_State* state, ParticleSystem& p) {
  ParticleEmitter* emitter = p.GetEmitter();
  if (!emitter || emitter->PushToScript(state) <= 0) return 0;
  return 1;
}
int SetGravity(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  p.SetGravity(Lua::GetVector2D(state, 1));
  return 0;
}
int GetGravity(lua_State* state, ParticleSystem& p) { return PushVector(state, p.GetGravity()); }

// Used for emission rate, life time, rotation speed and speed. The minimum comes first and the
// maximum second, the same order in which GetRange returns them, so a script can pass the results
// of one straight into the other.
template <void (ParticleSystem::*Set)(float, float)>
int SetRange(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(minimum, 1);
  HVX_NUMBER(maximum, 2);
  (p.*Set)(Lua::ToF32(minimum), Lua::ToF32(maximum));
  return 0;
}
// Takes two getters as template arguments. The comma between them would split the argument of the
// PS macro, which is why the table entries wrap GetRange<...> in an extra pair of parentheses.
template <float (ParticleSystem::*Minimum)() const, float (ParticleSystem::*Maximum)() const>
int GetRange(lua_State* state, ParticleSystem& p) {
  lua_pushnumber(state, (p.*Minimum)());
  lua_pushnumber(state, (p.*Maximum)());
  return 2;
}
// Both arguments must be tables. The check covers them together before the setter runs, so a wrong
// second color leaves the first unchanged too.
template <void (ParticleSystem::*Set)(const Math::Color&, const Math::Color&)>
int SetColorPair(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 2 || !lua_istable(state, 1) || !lua_istable(state, 2)) return 0;
  (p.*Set)(Lua::GetColor(state, 1), Lua::GetColor(state, 2));
  return 0;
}
// The getters take an index, and both entries, 0 and then 1, are returned as two results. They are
// references into the system, but the script receives copies of the channel values.
template <const Math::Color& (ParticleSystem::*Get)(int) const>
int GetColorPair(lua_State* state, ParticleSystem& p) {
  PushColor(state, (p.*Get)(0));
  PushColor(state, (p.*Get)(1));
  return 2;
}
// The counterpart of SetColorPair for scales: two vector tables or no change at all.
template <void (ParticleSystem::*Set)(const Math::Vector2D&, const Math::Vector2D&)>
int SetScalePair(lua_State* state, ParticleSystem& p) {
  if (Top(state) < 2 || !lua_istable(state, 1) || !lua_istable(state, 2)) return 0;
  (p.*Set)(Lua::GetVector2D(state, 1), Lua::GetVector2D(state, 2));
  return 0;
}
template <const Math::Vector2D& (ParticleSystem::*Get)(int) const>
int GetScalePair(lua_State* state, ParticleSystem& p) {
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
  // Written as a negated comparison so that NaN is refused along with zero and negative times. NaN
  // compares false with everything, so a test for "seconds <= 0" would let it through.
  if (!(seconds > 0.0)) return 0;
  // The limit is applied before the narrowing to float, so the cast sees a value of at most 60: 5
  // stays 5, while 1000 and infinity both become 60.
  p.WarmUp(static_cast<float>(std::min(seconds, kLongestWarmUp)));
  return 0;
}

// ---- Emitters ----

#define EM(f) &Typed<ParticleEmitter, &f>

// Emitters run no script of their own in this engine: nothing to call.
int EmitterObjectFunction(lua_State* state, ParticleEmitter& e) {
  (void)e;
  return Lua::CallObjectFunction(state, nullptr);
}
// Gives two results for one parameter value: a point for the position and a vector for the
// direction. Both start at zero, so the script gets defined values even where the emitter leaves
// one unwritten.
int GetPositionAndDirection(lua_State* state, ParticleEmitter& e) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(t, 1);
  Math::Vector2D position(0.0f, 0.0f), direction(0.0f, 0.0f);
  e.GetPositionAndDirection(Lua::ToF32(t), position, direction);
  Lua::PushPoint2D(state, position.x, position.y);
  Lua::PushVector2D(state, direction.x, direction.y);
  return 2;
}
// Returns a new emitter that belongs to the script until something takes it over. ParticleSystem's
// SetEmitter and an emitter's AddManagedObject are the ways in this group of tables to hand it on.
int EmitterClone(lua_State* state, ParticleEmitter& e) {
  Core::Object* clone = e.Clone();
  if (!clone) return 0;
  // The mark must be set before the script can see the clone. EmitterAddManagedObject accepts only
  // objects that AdoptScriptMade recognizes, so an unmarked clone would be turned away there.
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
  // An emitter may not manage itself, since it would then be the one to release itself. These
  // checks come before the adoption below because that step ends the script's ownership: a missing
  // name found afterwards would leave the object with no owner.
  if (!object || object == &e || !lua_isstring(state, 2)) return 0;
  if (!Lua::AdoptScriptMade(object)) return 0;
  e.AddManagedObject(object, Lua::ToCoreString(state, 2));
  return 0;
}

// ---- Players and groups ----

#define PL(f) &Typed<HvxPlayer, &f>
#define GR(f) &Typed<HvxGroup, &f>

// For a group without an owner PushEngineObject pushes nothing, so the script reads nil.
int GroupGetOwner(lua_State* state, HvxGroup& g) { return PushEngineObject(state, g.GetOwner()); }
// The bool is the group's own answer. An argument that isn't a player gives no result, so false
// means that the group was asked and said no.
int GroupAddPlayer(lua_State* state, HvxGroup& g) {
  if (Top(state) < 1) return 0;
  auto* player = Lua::ToObjectAs<HvxPlayer>(state, 1);
  if (!player) return 0;
  return PushBool(state, g.AddPlayer(player));
}
int GroupRemovePlayer(lua_State* state, HvxGroup& g) {
  if (Top(state) < 1) return 0;
  // The number test has to come first, because lua_isstring is also true for numbers. With the
  // order reversed, 5 would be looked up as the text "5" and never as an id. A string "5" from the
  // script does take the text route.
  if (lua_type(state, 1) == LUA_TNUMBER) return PushBool(state, g.RemovePlayer(Lua::ToU32(lua_tonumber(state, 1))));
  if (!lua_isstring(state, 1)) return 0;
  return PushBool(state, g.RemovePlayer(Lua::ToCoreString(state, 1)));
}
// Looks up by id for a number and by text for a string, as in RemovePlayer.
int GroupQueryPlayer(lua_State* state, HvxGroup& g) {
  if (Top(state) < 1) return 0;
  HvxPlayer* player = nullptr;
  if (lua_type(state, 1) == LUA_TNUMBER) {
    player = g.QueryPlayer(Lua::ToU32(lua_tonumber(state, 1)));
  } else if (lua_isstring(state, 1)) {
    player = g.QueryPlayer(Lua::ToCoreString(state, 1));
  } else {
    return 0;
  }
  // A lookup that finds no one returns an explicit nil, whereas an argument of the wrong type
  // returns no values. Both read as nil in an assignment, but differ where a script counts results
  // or passes them on.
  if (!player) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, player);
}

// ---- Network object ----
// The game's network object is not an engine object of its own: scripts
// hold a token for it and every call goes to the game's current one.

struct NetworkToken {};

using NetFunction = int (*)(lua_State*, HvxNet&);
// Adapts a function that wants an HvxNet to the record form that receives a bare self pointer.
// That pointer refers to the token and must not be cast to HvxNet, so it is ignored and the engine
// is looked up. While the game has no network, the call returns nothing.
template <NetFunction F>
int NetCall(lua_State* state, void* self) {
  (void)self;
  HvxNet* network = Network();
  if (!network) return 0;
  return F(state, *network);
}

// Takes a game object and a string. Both are checked before the smart pointer is built, so it is
// never made from null. The result is the network's own answer; bad arguments give none.
int NetAddBaseNetObject(lua_State* state, HvxNet& n) {
  if (Top(state) < 2) return 0;
  auto* object = Lua::ToObjectAs<GameObject>(state, 1);
  if (!object || !lua_isstring(state, 2)) return 0;
  return PushBool(state, n.AddBaseNetObject(Core::SmartPtr<GameObject>(object), Lua::ToCoreString(state, 2)));
}
int NetRemoveControlledBy(lua_State* state, HvxNet& n) {
  if (Top(state) < 1) return 0;
  if (auto* player = Lua::ToObjectAs<HvxPlayer>(state, 1)) n.RemoveNetObjectsControlledBy(player);
  return 0;
}
// Shared by CreateGroup and DestroyGroup, which have the same signature. Both work on a group
// object that the script already holds, not on a name or an id.
template <bool (HvxNet::*Do)(HvxGroup*)>
int NetGroup(lua_State* state, HvxNet& n) {
  if (Top(state) < 1) return 0;
  auto* group = Lua::ToObjectAs<HvxGroup>(state, 1);
  if (!group) return 0;
  return PushBool(state, (n.*Do)(group));
}
// The argument count, not the type, decides the form. Up to three arguments are reliable, text and
// an optional flag; with four or more, the third is a group and the fourth the flag. So (true,
// "hi", g) treats g as a flag that is true, and only (true, "hi", g, false) addresses the group.
int NetSendText(lua_State* state, HvxNet& n) {
  const int top = Top(state);
  if (top < 2) return 0;
  if (!lua_isstring(state, 2)) return Lua::ArgumentError("argument 2: string expected");
  const bool reliable = FlagAt(state, 1);
  const Core::String text = Lua::ToCoreString(state, 2);
  if (top >= 4) {
    auto* group = Lua::ToObjectAs<HvxGroup>(state, 3);
    // A third argument that isn't a group stops the call here. Falling through to the form below
    // would send the text without the restriction to a group that the script asked for.
    if (!group) return 0;
    return PushBool(state, n.SendTextMessage(reliable, text, group, FlagAt(state, 4)));
  }
  return PushBool(state, n.SendTextMessage(reliable, text, top >= 3 && FlagAt(state, 3)));
}
// The player is required and sits third, after the reliable flag and the text; the optional fourth
// argument is a flag that defaults to false. Without a valid player nothing is sent and nothing is
// returned.
int NetSendTextToPlayer(lua_State* state, HvxNet& n) {
  if (Top(state) < 3) return 0;
  if (!lua_isstring(state, 2)) return Lua::ArgumentError("argument 2: string expected");
  auto* player = Lua::ToObjectAs<HvxPlayer>(state, 3);
  if (!player) return 0;
  return PushBool(state, n.SendTextMessageToPlayer(FlagAt(state, 1), Lua::ToCoreString(state, 2), player,
                                                   Top(state) >= 4 && FlagAt(state, 4)));
}
// The same rules as GroupQueryPlayer, but asked of the whole network object: a number is an id, a
// string goes to the text lookup, and nil means not found.
int NetQueryPlayer(lua_State* state, HvxNet& n) {
  if (Top(state) < 1) return 0;
  HvxPlayer* player = nullptr;
  if (lua_type(state, 1) == LUA_TNUMBER) {
    player = n.QueryPlayerByID(Lua::ToU32(lua_tonumber(state, 1)));
  } else if (lua_isstring(state, 1)) {
    player = n.QueryPlayer(Lua::ToCoreString(state, 1));
  } else {
    return 0;
  }
  if (!player) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, player);
}
// An optional second argument narrows the lookup by owner. If it is missing or isn't a player, the
// owner is null, just as if none had been named, and no error is raised.
int NetQueryGroup(lua_State* state, HvxNet& n) {
  if (Top(state) < 1) return 0;
  HvxPlayer* owner = Top(state) >= 2 ? Lua::ToObjectAs<HvxPlayer>(state, 2) : nullptr;
  HvxGroup* group = nullptr;
  if (lua_type(state, 1) == LUA_TNUMBER) {
    group = n.QueryGroup(Lua::ToU32(lua_tonumber(state, 1)), owner);
  } else if (lua_isstring(state, 1)) {
    group = n.QueryGroup(Lua::ToCoreString(state, 1), owner);
  } else {
    return 0;
  }
  if (!group) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, group);
}
// Looks the group up by its fixed name at each use and does not keep it. The result can be null,
// and both callers below handle that.
HvxGroup* AllPlayers(HvxNet& n) { return n.QueryGroup(Core::String("All_Players")); }
// Returns an array of players in ascending id order. If the group doesn't exist or is empty the
// result is nil and not an empty table, so scripts must test it before looping.
int NetGetSessionPlayers(lua_State* state, HvxNet& n) {
  HvxGroup* all = AllPlayers(n);
  std::vector<HvxPlayer*> players = all ? all->GetPlayers() : std::vector<HvxPlayer*>();
  if (players.empty()) {
    lua_pushnil(state);
    return 1;
  }
  // Sorting works on the local copy, so the group's own order is untouched. It gives scripts the
  // same order for the same players, whatever order the group keeps them in.
  std::sort(players.begin(), players.end(),
            [](const HvxPlayer* a, const HvxPlayer* b) { return a->GetID() < b->GetID(); });
  // The size is only a hint for reserving space; the table grows by itself beyond it. Capping it
  // at 65536 keeps the conversion to int in range and limits what is reserved up front.
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(players.size(), 1u << 16)), 0);
  int key = 1;
  for (HvxPlayer* player : players) {
    // The key advances only for players that were actually pushed, so the array has no holes. If
    // the second of three fails, the others get keys 1 and 2. lua_rawseti pops the player, leaving
    // the table on top for the next round and for the return.
    if (PushEngineObject(state, player) <= 0) continue;
    lua_rawseti(state, -2, key++);
  }
  return 1;
}
// Counts 0 when the group is missing, where NetGetSessionPlayers returns nil. Scripts can thus use
// the number without a test.
int NetGetSessionPlayersNumber(lua_State* state, HvxNet& n) {
  HvxGroup* all = AllPlayers(n);
  return PushNumber(state, all ? all->GetSize() : 0u);
}
int NetGetLocalPlayer(lua_State* state, HvxNet& n) {
  HvxPlayer* player = n.GetLocalPlayer();
  if (!player) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, player);
}
int NetGetBroadcastTimeOut(lua_State* state, HvxNet& n) { return PushNumber(state, n.GetBroadcastTimeOut()); }
int NetNothing(lua_State* state, void* self) {
  (void)state;
  (void)self;
  return 0;
}


}  // namespace

// Pushes an object under the script table that fits its run-time type and returns the number of
// values pushed, 1 or 0. The classes tested here are pushed by table name; others fall through to
// their own PushToScript. Null pushes nothing, so callers that want an explicit nil must push it
// themselves.
int PushEngineObject(lua_State* state, Core::Object* object) {
  if (!object) return 0;
  const char* name = nullptr;
  // The first match wins, so a class has to be tested before any class it derives from.
  // GUI::Control therefore stands behind the more specific GUI classes; moved to the front, it
  // would claim those derived from it and hide their methods. Keep this in mind when adding a
  // branch.
  if (dynamic_cast<HvxPlayer*>(object)) {
    name = "HvxPlayer";
  } else if (dynamic_cast<HvxGroup*>(object)) {
    name = "HvxGroup";
  } else if (dynamic_cast<Input::Keyboard*>(object)) {
    name = "KeyboardImp";
  } else if (dynamic_cast<Input::Mouse*>(object)) {
    name = "MouseImp";
  } else if (dynamic_cast<Physics2D::PhysicsEngine*>(object)) {
    name = "PhysicsEngine";
  } else if (dynamic_cast<Physics2D::RigidBody*>(object)) {
    name = "RigidBody";
  } else if (dynamic_cast<Physics2D::Joint*>(object)) {
    name = "Joint";
  } else if (dynamic_cast<Physics2D::Force*>(object)) {
    name = "Force";
  } else if (dynamic_cast<Physics2D::Contact*>(object)) {
    name = "Contact";
  } else if (dynamic_cast<GUI::Form*>(object)) {
    name = "Form";
  } else if (dynamic_cast<GUI::RadioButton*>(object)) {
    name = "RadioButton";
  } else if (dynamic_cast<GUI::Button*>(object)) {
    name = "Button";
  } else if (dynamic_cast<GUI::Control*>(object)) {
    name = "Control";
  }
  if (name) return Lua::PushObject(state, object, name);
  // The stack height is noted first so that exactly one value or none remains, whatever
  // PushToScript leaves behind. On failure leftovers are dropped. On success only the first new
  // value is kept: with a height of 2 and three values pushed, the stack is cut from 5 back to 3.
  const int top = Top(state);
  if (object->PushToScript(state) <= 0) {
    lua_settop(state, top);
    return 0;
  }
  lua_settop(state, top + 1);
  return 1;
}

// ---- The tables ----------------------------------------------------------------------------

const Lua::ScriptClass& LayerClass() {
  // Built on the first call and then kept for the life of the program, so its address stays valid
  // for registration; the other table functions here do the same. Forward serves members whose
  // arguments and result convert directly, LY the functions above that check, reshape or hand over
  // ownership.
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

const Lua::ScriptClass& ViewportClass() {
  // Width and height are forwarded as they are, while the position setters use the hand-written
  // functions so that fractions are cut off in the viewport's way. SetCamera must stay on its
  // wrapper too, since that is where the check for a layer is made.
  static const Lua::ScriptClass scriptClass{
      "Viewport",
      {
          {"GetWidth", &Forward<&Viewport::GetWidth>},
          {"GetHeight", &Forward<&Viewport::GetHeight>},
          {"Set", &Forward<&Viewport::Set>},
          {"Get", VP(ViewportGet)},
          {"SetWidth", &Forward<&Viewport::SetWidth>},
          {"SetHeight", &Forward<&Viewport::SetHeight>},
          {"SetPosition", VP(ViewportSetPosition)},
          {"SetPositionX", VP(ViewportSetCoordinate<&Viewport::SetPositionX>)},
          {"SetPositionY", VP(ViewportSetCoordinate<&Viewport::SetPositionY>)},
          {"GetPosition", VP(ViewportGetPosition)},
          {"GetPositionX", &Forward<&Viewport::GetPositionX>},
          {"GetPositionY", &Forward<&Viewport::GetPositionY>},
          {"SetClearColor", VP(ViewportSetClearColor)},
          {"GetClearColor", &Forward<&Viewport::GetClearColor>},
          {"SetCamera", VP(ViewportSetCamera)},
          {"GetCamera", VP(ViewportGetCamera)},
          {"SetName", &Forward<&Viewport::SetName>},
          {"GetName", &Forward<&Viewport::GetName>},
          {"SetBackground", VP(ViewportSetBackground)},
          {"GetBackground", &Forward<&Viewport::GetBackground>},
      }};
  return scriptClass;
}

const Lua::ScriptClass& TextClass() {
  // Lists only what a text adds; DerivedRecords supplies the shared part. The clone entry is named
  // explicitly, as it is for sounds and particle systems.
  static const Lua::ScriptClass scriptClass{"Text", DerivedRecords({
                                                        {"SetText", &Forward<&Text::SetText>},
                                                        {"GetText", &Forward<&Text::GetText>},
                                                        {"SetHUDObject", &Forward<&Text::SetHUDObject>},
                                                        {"IsHUDObject", &Forward<&Text::IsHUDObject>},
                                                        GameObjectCloneRecord(),
                                                    })};
  return scriptClass;
}

const Lua::ScriptClass& SoundClass() {
  // Stop, Pause and Rewind go through SoundDo to discard their bool, while IsPlaying is forwarded
  // because its result is what the script wants.
  static const Lua::ScriptClass scriptClass{"Sound", DerivedRecords({
                                                         {"GetFileName", &Forward<&Sound::GetFileName>},
                                                         {"Play", SD(SoundPlay)},
                                                         {"Stop", SD(SoundDo<&Sound::Stop>)},
                                                         {"Pause", SD(SoundDo<&Sound::Pause>)},
                                                         {"Rewind", SD(SoundDo<&Sound::Rewind>)},
                                                         {"IsPlaying", &Forward<&Sound::IsPlaying>},
                                                         {"SetVolume", &Forward<&Sound::SetVolume>},
                                                         {"GetVolume", &Forward<&Sound::GetVolume>},
                                                         {"SetPitch", &Forward<&Sound::SetPitch>},
                                                         {"GetPitch", &Forward<&Sound::GetPitch>},
                                                         {"SetIntensity", &Forward<&Sound::SetIntensity>},
                                                         {"GetIntensity", &Forward<&Sound::GetIntensity>},
                                                         {"SetLooping", &Forward<&Sound::SetLooping>},
                                                         {"GetLooping", &Forward<&Sound::GetLooping>},
                                                         GameObjectCloneRecord(),
                                                     })};
  return scriptClass;
}

const Lua::ScriptClass& SpriteAnimationClass() {
  using A = SpriteAnimation;
  // Has no DerivedRecords, so the game object's entries are not available on an animation. The
  // loop setters and GetFrameDelay use wrappers because they turn a script number into a frame
  // index; the other entries need no such step.
  static const Lua::ScriptClass scriptClass{
      "SpriteAnimation",
      {
          {"SetName", &Forward<&A::SetName>},
          {"GetName", &Forward<&A::GetName>},
          {"GetFrameWidth", &Forward<&A::GetFrameWidth>},
          {"GetFrameHeight", &Forward<&A::GetFrameHeight>},
          {"GetFramesCount", &Forward<&A::GetFramesCount>},
          {"GetFrameDelay", SA(AnimationGetFrameDelay)},
          {"SetLoopStartingFrame", SA(AnimationSetFrame<&A::SetLoopStartingFrame>)},
          {"GetLoopStartingFrame", &Forward<&A::GetLoopStartingFrame>},
          {"SetLoopEndingFrame", SA(AnimationSetFrame<&A::SetLoopEndingFrame>)},
          {"GetLoopEndingFrame", &Forward<&A::GetLoopEndingFrame>},
      }};
  return scriptClass;
}

const Lua::ScriptClass& JukeBoxClass() {
  // PlayMusic and SetMusicVolume have wrappers of their own because each has an optional argument
  // with a default.
  static const Lua::ScriptClass scriptClass{"JukeBox",
                                            {
                                                {"PlayMusic", JB(PlayMusic)},
                                                {"SetCurrentPlaylist", &Forward<&JukeBox::SetCurrentPlaylist>},
                                                {"StopMusic", JB(JukeBoxDo<&JukeBox::StopMusic>)},
                                                {"PauseMusic", JB(JukeBoxDo<&JukeBox::PauseMusic>)},
                                                {"RewindMusic", JB(JukeBoxDo<&JukeBox::RewindMusic>)},
                                                {"IsPlaying", &Forward<&JukeBox::IsPlaying>},
                                                {"SetMusicVolume", JB(SetMusicVolume)},
                                                {"GetMusicVolume", &Forward<&JukeBox::GetMusicVolume>},
                                                {"SetRepeat", &Forward<&JukeBox::SetRepeat>},
                                                {"GetRepeat", &Forward<&JukeBox::GetRepeat>},
                                                {"SetShuffle", &Forward<&JukeBox::SetShuffle>},
                                                {"GetShuffle", &Forward<&JukeBox::GetShuffle>},
                                                {"SetFadeTime", &Forward<&JukeBox::SetFadeTime>},
                                                {"GetFadeTime", &Forward<&JukeBox::GetFadeTime>},
                                                {"GetCurrentTrack", &Forward<&JukeBox::GetCurrentTrack>},
                                                {"NextTrack", JB(JukeBoxDo<&JukeBox::NextTrack>)},
                                                {"PreviousTrack", JB(JukeBoxDo<&JukeBox::PreviousTrack>)},
                                            }};
  return scriptClass;
}

const Lua::ScriptClass& ParticleSystemClass() {
  using P = ParticleSystem;
  using B = ParticleSystemBase;
  // The blend, HUD and local-coordinate members are named through ParticleSystemBase, where they
  // are declared, and the emission and particle settings through ParticleSystem. Setters and
  // getters for ranges, colors and scales come in matching pairs, so a new setting of that kind
  // needs both entries and no new function.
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

const Lua::ScriptClass& EmitterClass(int which) {
  // One list for all the emitter classes below, since these methods are called through the
  // ParticleEmitter base. It must be set up before the array that copies it, which the order of
  // the two statics ensures.
  static const std::vector<MethodRecord> records = {
      {"ObjectFunction", EM(EmitterObjectFunction)},
      {"GetPositionAndDirection", EM(GetPositionAndDirection)},
      {"Clone", EM(EmitterClone)},
      {"SetScript", &Forward<&ParticleEmitter::SetScript>},
      {"RunScript", EM(EmitterRunScript)},
      {"AddManagedObject", EM(EmitterAddManagedObject)},
  };
  // The position in this array is the number callers pass as "which", so reordering the entries
  // changes the table that an emitter gets.
  static const Lua::ScriptClass classes[kEmitterClassCount] = {
      {"ParticleEmitter", records}, {"PointEmitter", records},     {"LineEmitter", records},
      {"CircleEmitter", records},   {"DiskEmitter", records},      {"RectangleEmitter", records},
      {"FilledRectangleEmitter", records},
  };
  // A number outside the range is pulled to the nearest end and never indexes past the array: -1
  // gives the ParticleEmitter table.
  return classes[std::clamp(which, 0, kEmitterClassCount - 1)];
}

const Lua::ScriptClass& HvxPlayerClass() {
  // Holds getters only, so scripts can read a player's data but change nothing through this table.
  static const Lua::ScriptClass scriptClass{"HvxPlayer",
                                            {
                                                {"GetName", &Forward<&HvxPlayer::GetName>},
                                                {"IsLocal", &Forward<&HvxPlayer::IsLocal>},
                                                {"IsHost", &Forward<&HvxPlayer::IsHost>},
                                                {"GetID", &Forward<&HvxPlayer::GetID>},
                                                {"GetPingTime", &Forward<&HvxPlayer::GetPingTime>},
                                            }};
  return scriptClass;
}

const Lua::ScriptClass& HvxGroupClass() {
  // GetOwner needs its wrapper because a player has to be pushed under its table name. The calls
  // that take a player, an id or a text need one to sort out their argument.
  static const Lua::ScriptClass scriptClass{"HvxGroup",
                                            {
                                                {"GetName", &Forward<&HvxGroup::GetName>},
                                                {"GetID", &Forward<&HvxGroup::GetID>},
                                                {"GetOwner", GR(GroupGetOwner)},
                                                {"AddPlayer", GR(GroupAddPlayer)},
                                                {"RemovePlayer", GR(GroupRemovePlayer)},
                                                {"QueryPlayer", GR(GroupQueryPlayer)},
                                                {"GetSize", &Forward<&HvxGroup::GetSize>},
                                            }};
  return scriptClass;
}

const Lua::ScriptClass& HvxNetClass() {
  // These records leave the second field null and fill the third, whose functions receive the raw
  // self pointer. The usual typed form would treat the token as an HvxNet object, which it is not.
  // New entries that use the network should go through NetCall.
  static const Lua::ScriptClass scriptClass{
      "HvxNet",
      {
          {"AddBaseNetObject", nullptr, &NetCall<&NetAddBaseNetObject>},
          {"RemoveNetObjectsControlledBy", nullptr, &NetCall<&NetRemoveControlledBy>},
          {"CreateGroup", nullptr, &NetCall<&NetGroup<&HvxNet::CreateGroup>>},
          {"DestroyGroup", nullptr, &NetCall<&NetGroup<&HvxNet::DestroyGroup>>},
          {"SendTextMessage", nullptr, &NetCall<&NetSendText>},
          {"SendTextMessageToPlayer", nullptr, &NetCall<&NetSendTextToPlayer>},
          {"SendDataMessage", nullptr, &NetNothing},
          {"SendDataMessageToPlayer", nullptr, &NetNothing},
          {"QueryPlayer", nullptr, &NetCall<&NetQueryPlayer>},
          {"QueryGroup", nullptr, &NetCall<&NetQueryGroup>},
          {"GetSessionPlayers", nullptr, &NetCall<&NetGetSessionPlayers>},
          {"GetSessionPlayersNumber", nullptr, &NetCall<&NetGetSessionPlayersNumber>},
          {"GetLocalPlayer", nullptr, &NetCall<&NetGetLocalPlayer>},
          {"GetBroadcastTimeOut", nullptr, &NetCall<&NetGetBroadcastTimeOut>},
      },
      true};
  return scriptClass;
}

// The token scripts hold for the game's network object.
int PushNetworkToken(lua_State* state) {
  // The token is an empty value and holds no pointer, so a script may keep it for as long as it
  // likes, even when the game's network object is replaced. The class name must match the one in
  // HvxNetClass for the methods to be found.
  Lua::PushValueCopy(state, NetworkToken{}, "HvxNet");
  return 1;
}

// Registers the tables by address, which works because each is a static that outlives the call. A
// new table function has to be added to this list, or its class is not registered here; emitter
// classes are picked up by the loop through their index.
void AddObjectScriptClasses() {
  for (const Lua::ScriptClass* scriptClass :
       {&LayerClass(), &ViewportClass(), &TextClass(), &SoundClass(), &SpriteAnimationClass(), &JukeBoxClass(),
        &ParticleSystemClass(), &HvxPlayerClass(), &HvxGroupClass(), &HvxNetClass()}) {
    Lua::AddScriptClass(scriptClass);
  }
  for (int i = 0; i < kEmitterClassCount; ++i) Lua::AddScriptClass(&EmitterClass(i));
}

// True only for an existing regular file inside the game's directory. Both paths are resolved the
// same way first, so that ".." parts and symbolic links can't make an outside file look like an
// inside one. A path that can't be resolved counts as outside.
bool IsGameFile(const Core::String& path) {
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(PAL::ResolvePath(Core::ToStdString(path)), error);
  if (error) return false;
  const std::filesystem::path root =
      std::filesystem::weakly_canonical(PAL::ResolvePath(Core::ToStdString(Game::GetDirectory())), error);
  // An empty root must be refused explicitly: the comparison below would reach its end at once and
  // accept every path.
  if (error || root.empty()) return false;
  // Compares whole path components, not text. With a root of /game, the file /game/data/a matches,
  // but /game2/a does not, although its text starts the same. Passing both ends also covers a path
  // shorter than the root: the root isn't used up then, and the next test refuses it.
  const auto [rootEnd, at] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  if (rootEnd != root.end()) return false;
  // Directories and missing files are refused here; the latter can get this far because
  // weakly_canonical accepts paths whose last parts don't exist. The form with an error code
  // returns false on failure and doesn't throw.
  return std::filesystem::is_regular_file(resolved, error);
}

}  // namespace Halvex::ScriptTables

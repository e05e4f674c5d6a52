// The script table of the game: its levels, engines, files, network
// session and frame rate.

#include <algorithm>
#include <cmath>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_Window.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace game_local {

// ---- Game ----

int GameStaticString(lua_State* state, Core::String (*get)()) {
  Lua::PushString(state, get());
  return 1;
}
int GetDirectory(lua_State* state, Game& g) {
  (void)g;
  return GameStaticString(state, &Game::GetDirectory);
}
int GetExecutableName(lua_State* state, Game& g) {
  (void)g;
  return GameStaticString(state, &Game::GetExecutableName);
}
int GetExecutableNameNoExtension(lua_State* state, Game& g) {
  (void)g;
  return GameStaticString(state, &Game::GetExecutableNameNoExtension);
}

// A game without a level factory counts as having no levels, so callers get 0 instead of having to
// test the factory themselves.
std::uint32_t LevelsCount(const Game& g) { return g.GetLevelFactory() ? g.GetLevelFactory()->GetLevelsCount() : 0; }

int GetLevelsCount(lua_State* state, Game& g) {
  // The count is pushed as a Lua number, and a game without a factory answers 0 rather than nil.
  lua_pushnumber(state, LevelsCount(g));
  return 1;
}

int GoToLevel(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  // lua_isnumber also accepts a string that reads as a number, so GoToLevel("3") goes to index 3
  // and not to a level named "3". This test must come first, because lua_isstring is true for
  // numbers too and would send every index down the name path. A value that is neither changes
  // nothing.
  if (lua_isnumber(state, 1)) {
    g.GoToLevel(Lua::ToU32(lua_tonumber(state, 1)));
  } else if (lua_isstring(state, 1)) {
    g.GoToLevel(Lua::ToCoreString(state, 1));
  }
  return 0;
}

int GoToLastLevel(lua_State* state, Game& g) {
  (void)state;
  // The count is unsigned, so with no levels the subtraction would wrap to 4294967295; the test
  // keeps that from being asked for. With 5 levels the index passed is 4.
  if (LevelsCount(g) > 0) g.GoToLevel(LevelsCount(g) - 1);
  return 0;
}
int GoToFirstLevel(lua_State* state, Game& g) {
  (void)state;
  g.GoToLevel(0u);
  return 0;
}
int GoToStartingLevel(lua_State* state, Game& g) {
  (void)state;
  g.GoToLevel(g.GetStartingLevelIndex());
  return 0;
}

// Shared body of the entries that hand one file name to the game. The member is a template
// argument, so each instantiation has the plain (state, game) signature that Typed expects. The
// member's bool is dropped: the script gets no value back, whether the request succeeded or not.
template <bool (Game::*Request)(const Core::String&)>
int FileRequest(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  // A missing argument is passed over quietly, a value of the wrong type is an error. Numbers pass
  // this test, since Lua converts them to text.
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  (g.*Request)(Lua::ToCoreString(state, 1));
  return 0;
}

int GetCollisionEngine(lua_State* state, Game& g) {
  // Returning 0 means no values, which a script reads as nil; it can test the answer before using
  // the engine.
  if (!g.GetCollisionEngine()) return 0;
  return PushCollisionObject(state, g.GetCollisionEngine());
}

// The duplicate test has to come before the adoption: an actor refused as already known then keeps
// the owner it has. Once adopted it must reach the game's list, or no one would be left to release
// it.
int AddCollisionAssets(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  auto* actor = Lua::ToSlotsAs<Collision2D::CollisionActor>(state, 1);
  if (!actor) return 0;
  // An actor the game holds already would be filed twice.
  for (Collision2D::CollisionActor* known : g.GetCollisionAssets()) {
    if (known == actor) return 0;
  }
  // The game owns its actors: one a script built leaves the script's keeping.
  AdoptScriptActor(actor);
  g.AddCollisionAssets(actor);
  return 0;
}

int GetNetworkEngine(lua_State* state, Game& g) {
  // The engine is looked at just to choose between an answer and none. What the script receives is
  // a token made without reference to this engine or game.
  if (!g.GetNetworkEngine()) return 0;
  return PushNetworkToken(state);
}

int GetPhysicsEngine(lua_State* state, Game& g) { return PushEngineObject(state, g.GetPhysicsEngine()); }

int NetworkStart(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  g.NetworkStart(Lua::ToCoreString(state, 1));
  return 0;
}

// Takes three strings and a number, in that order, and answers a boolean. Arguments are all
// checked before the game is called, so a bad one cannot leave a session half set up.
int HostNetworkGame(lua_State* state, Game& g) {
  if (Top(state) < 4) return 0;
  // Stops at the first argument that is no string and names its position, so a call with wrong
  // values at 2 and 3 reports 2.
  for (int i = 1; i <= 3; ++i) {
    if (!lua_isstring(state, i)) return Lua::ArgumentError("argument %d: string expected", i);
  }
  HVX_NUMBER(players, 4);
  lua_pushboolean(state, g.HostNetworkGame(Lua::ToCoreString(state, 1), Lua::ToCoreString(state, 2),
                                           Lua::ToCoreString(state, 3), Lua::ToU32(players)));
  return 1;
}

int JoinNetworkGame(lua_State* state, Game& g) {
  if (Top(state) < 3) return 0;
  // The session is tested before the strings, and quietly: a wrong second argument gives no value,
  // while a wrong name or password gives an error. The pointer must be known to be non-null before
  // it is dereferenced for the call below.
  auto* session = static_cast<HvxBroadcast*>(Lua::ToValue(state, 2, "HvxBroadcast"));
  if (!session) return 0;
  if (!lua_isstring(state, 1) || !lua_isstring(state, 3)) return Lua::ArgumentError("player name and password: strings expected");
  lua_pushboolean(state, g.JoinNetworkGame(Lua::ToCoreString(state, 1), *session, Lua::ToCoreString(state, 3)));
  return 1;
}

int GetOnlineSession(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(index, 1);
  const HvxBroadcast* session = g.GetOnlineSession(Lua::ToU32(index));
  if (!session) return 0;
  // Pushed under the same "HvxBroadcast" tag that JoinNetworkGame asks for, so the answer can be
  // given straight back as its second argument. An index without a session gives no value instead.
  Lua::PushValueCopy(state, *session, "HvxBroadcast");
  return 1;
}

int ReplayStart(lua_State* state, Game& g) { return FileRequest<&Game::ReplayStart>(state, g); }
int ReplayRecordingStart(lua_State* state, Game& g) { return FileRequest<&Game::ReplayRecordingStart>(state, g); }

int SetDesiredFrameRate(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(rate, 1);
  // A rate that is not a positive finite number would make the frame time
  // meaningless.
  if (!(rate > 0.0) || !std::isfinite(rate)) return Lua::ArgumentError("argument 1: a positive frame rate expected");
  // The test above is written as a negated "greater than" so that NaN, for which every comparison
  // is false, is refused along with zero and negative rates. Infinity does pass "greater than 0"
  // and is caught by isfinite. A rate of 60 or 0.5 gets here.
  g.SetDesiredFrameRate(rate);
  return 0;
}

int GetKeyboard(lua_State* state, Game& g) {
  return PushEngineObject(state, g.GetKeyboard());
}
int GetMouse(lua_State* state, Game& g) {
  return PushEngineObject(state, g.GetMouse());
}

int Exit(lua_State* state, Game& g) {
  (void)state;
  (void)g;
  PAL::PostQuit();
  return 0;
}

// Makes a Lua list of the strings, with keys from 1 in the order of the vector. An empty vector
// gives an empty table, not nil, so a script can loop over the answer without a test.
int PushStringList(lua_State* state, const std::vector<Core::String>& list) {
  // The size is a hint for Lua's allocation, not a limit. Capping it at 1048576 keeps the cast to
  // int in range, and a longer list still fits because the table grows as entries are stored.
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(list.size(), 1u << 20)), 0);
  int key = 1;
  for (const Core::String& text : list) {
    Lua::PushString(state, text);
    // With the string on top, the table is at -2. The call pops the string, so the table is on top
    // again for the next round and, at the end, as the return value.
    lua_rawseti(state, -2, key++);
  }
  return 1;
}
int GetReplayFiles(lua_State* state, Game& g) {
  std::vector<Core::String> list;
  g.GetReplayFiles(list);
  return PushStringList(state, list);
}
int GetSavedGames(lua_State* state, Game& g) {
  std::vector<Core::String> list;
  g.GetSavedGames(list);
  return PushStringList(state, list);
}

int SetOneWay(lua_State* state, Game& g) {
  (void)g;
  if (Top(state) < 1) return 0;
  // The switch is set through a free function that is not told which game asked, so it is not a
  // setting of this one game.
  SetOneWayCollision(FlagAt(state, 1));
  return 0;
}

int GameAddManagedObject(lua_State* state, Game& g) {
  if (Top(state) < 2) return 0;
  Core::Object* object = Lua::ToObject(state, 1);
  // Adoption comes after all these tests because it changes who keeps the object: one refused for
  // a missing name or for being the game itself stays with the script. After AdoptScriptMade has
  // succeeded the object must be passed on to the game.
  if (!object || !lua_isstring(state, 2) || object == &g) return 0;
  if (!Lua::AdoptScriptMade(object)) return 0;
  g.AddManagedObject(object, Lua::ToCoreString(state, 2));
  return 0;
}

int GetCollisionAssets(lua_State* state, Game& g) {
  lua_newtable(state);
  int key = 1;
  for (Collision2D::CollisionActor* actor : g.GetCollisionAssets()) {
    // A null entry is skipped without advancing key, so the list has no holes: actor, null, actor
    // become keys 1 and 2. A hole would end an ipairs loop early.
    if (!actor) continue;
    PushCollisionObject(state, actor);
    lua_rawseti(state, -2, key++);
  }
  return 1;
}

int MasterVolume(lua_State* state, Game& g) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(volume, 1);
  // No range is enforced here; the number goes on to the game as a float.
  g.SetMasterVolume(Lua::ToF32(volume));
  return 0;
}

}  // namespace game_local
}  // namespace

// Makes a table entry out of a function that takes (state, Game&). It is undefined again after the
// table, so the short name cannot clash elsewhere.
#define GM(f) &Typed<Game, &f>

const Lua::ScriptClass& GameClass() {
  using namespace game_local;
  // Built on the first call and shared by later ones, so the returned reference stays valid until
  // the program ends. Forward entries go straight to a member; GM entries pass through the
  // functions above, where arguments need checks or the answer needs building. Save and Load are
  // cast because an overloaded name alone cannot serve as a template argument.
  static const Lua::ScriptClass scriptClass{
      "Game",
      {
          // The game has no script of its own: nothing to call.
          {"ObjectFunction", &Nothing},
          {"SetTitle", &Forward<&Game::SetTitle>},
          {"GetTitle", &Forward<&Game::GetTitle>},
          {"SetIcon", &Forward<&Game::SetIcon>},
          {"GetIcon", &Forward<&Game::GetIcon>},
          {"GetDirectory", GM(GetDirectory)},
          {"GetExecutableName", GM(GetExecutableName)},
          {"GetExecutableNameNoExtension", GM(GetExecutableNameNoExtension)},
          {"GetCurrentLevel", &Forward<&Game::GetCurrentLevel>},
          {"GetCurrentLevelIndex", &Forward<&Game::GetCurrentLevelIndex>},
          {"GetLevelsCount", GM(GetLevelsCount)},
          {"GoToLevel", GM(GoToLevel)},
          {"GoToNextLevel", &Forward<&Game::GoToNextLevel>},
          {"GoToPreviousLevel", &Forward<&Game::GoToPreviousLevel>},
          {"GoToLastLevel", GM(GoToLastLevel)},
          {"GoToFirstLevel", GM(GoToFirstLevel)},
          {"GoToStartingLevel", GM(GoToStartingLevel)},
          {"RestartLevel", &Forward<&Game::RestartLevel>},
          {"Save", GM(FileRequest<static_cast<bool (Game::*)(const Core::String&)>(&Game::Save)>)},
          {"Load", GM(FileRequest<static_cast<bool (Game::*)(const Core::String&)>(&Game::Load)>)},
          {"GetCollisionEngine", GM(GetCollisionEngine)},
          {"GetPhysicsEngine", GM(GetPhysicsEngine)},
          {"GetSoundEngine", &Nothing},
          {"GetNetworkEngine", GM(GetNetworkEngine)},
          {"GetSceneGraph", &Nothing},
          {"SetMasterVolume", GM(MasterVolume)},
          {"GetMasterVolume", &Forward<&Game::GetMasterVolume>},
          {"GetResolutionWidth", &Forward<&Game::GetResolutionWidth>},
          {"GetResolutionHeight", &Forward<&Game::GetResolutionHeight>},
          {"AddCollisionAssets", GM(AddCollisionAssets)},
          {"GetCollisionAssets", GM(GetCollisionAssets)},
          {"NetworkStart", GM(NetworkStart)},
          {"NetworkShutdown", &Forward<&Game::NetworkShutdown>},
          {"HostNetworkGame", GM(HostNetworkGame)},
          {"JoinNetworkGame", GM(JoinNetworkGame)},
          {"IsNetworkGame", &Forward<&Game::IsNetworkGame>},
          {"IsServer", &Forward<&Game::IsServer>},
          {"GetOnlineSessionsCount", &Forward<&Game::GetOnlineSessionsCount>},
          {"GetOnlineSession", GM(GetOnlineSession)},
          {"ReplayRecordingStart", GM(ReplayRecordingStart)},
          {"ReplayRecordingStop", &Forward<&Game::ReplayRecordingStop>},
          {"ReplayStart", GM(ReplayStart)},
          {"ReplayStop", &Forward<&Game::ReplayStop>},
          {"SetDesiredFrameRate", GM(SetDesiredFrameRate)},
          {"LockFrameRate", &Forward<&Game::LockFrameRate, Game>},
          {"IsFrameRateLocked", &Forward<&Game::IsFrameRateLocked, Game>},
          {"GetDesiredFrameRate", &Forward<&Game::GetDesiredFrameRate, Game>},
          {"GetCurrentFrameRate", &Forward<&Game::GetCurrentFrameRate, Game>},
          {"GetKeyboard", GM(GetKeyboard)},
          {"GetMouse", GM(GetMouse)},
          {"SetVSync", &Forward<&Game::SetVSync, Game>},
          {"IsVSync", &Forward<&Game::IsVSync, Game>},
          {"ToggleFullScreen", &Forward<&Game::ToggleFullScreen, Game>},
          {"IsFullScreen", &Forward<&Game::IsFullScreen, Game>},
          {"AutoToggleFullScreen", &Forward<&Game::AutoToggleFullScreen, Game>},
          {"Exit", GM(Exit)},
          {"GetReplayFiles", GM(GetReplayFiles)},
          {"GetSavedGames", GM(GetSavedGames)},
          {"SetOneWayCollision", GM(SetOneWay)},
          {"AddManagedObject", GM(GameAddManagedObject)},
      }};
  return scriptClass;
}

#undef GM

}  // namespace Halvex::ScriptTables

// The script table of the sprite: the game object's entries in the
// sprite's own order, then its animation and collision-display entries.

#include <cmath>

#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace sprite_local {

// ---- Sprite ----

// Sprites made without animations have no engine sprite: their animation
// methods do nothing.
template <auto Member>
int SpriteForward(lua_State* state, Core::Object* receiver) {
  // The receiver arrives as the common Core::Object base, so its real type has to be checked
  // before any sprite method is called.
  auto* sprite = dynamic_cast<Sprite*>(receiver);
  if (!sprite) return Lua::ArgumentError("receiver is not a sprite");
  // Returns no results for getters too: GetFramesCount on a sprite without animations gives the
  // script nil, not 0.
  if (!sprite->GetEngineSprite()) return 0;
  return Forward<Member>(state, receiver);
}

// Shared by SetCurrentFrameIndex and SetCurrentAnimationIndex. The second argument is optional and
// counts as false when missing; the test on the argument count keeps the flag from being read when
// it is not there.
template <void (Sprite::*Set)(std::uint32_t, bool)>
int SetIndexWithRestart(lua_State* state, Sprite& s) {
  if (Top(state) < 1 || !s.GetEngineSprite()) return 0;
  HVX_NUMBER(index, 1);
  (s.*Set)(Lua::ToU32(index), Top(state) >= 2 && FlagAt(state, 2));
  return 0;
}

// The engine sprite is checked before the argument type, so on a sprite without animations even a
// wrong argument is ignored without an error.
int SetCurrentAnimationName(lua_State* state, Sprite& s) {
  if (Top(state) < 1 || !s.GetEngineSprite()) return 0;
  // lua_isstring is also true for numbers, so a number passes this check; tables, booleans and nil
  // give the error.
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  s.SetCurrentAnimationName(Lua::ToCoreString(state, 1), Top(state) >= 2 && FlagAt(state, 2));
  return 0;
}

// Both frame jumps take one optional flag, false by default, so they work with no argument at all.
template <void (Sprite::*Go)(bool)>
int GoToFrame(lua_State* state, Sprite& s) {
  if (!s.GetEngineSprite()) return 0;
  (s.*Go)(Top(state) >= 1 && FlagAt(state, 1));
  return 0;
}

int SetAnimationSpeed(lua_State* state, Sprite& s) {
  if (Top(state) < 1 || !s.GetEngineSprite()) return 0;
  HVX_NUMBER(speed, 1);
  const float value = Lua::ToF32(speed);
  // Negative speeds become 0, so -1.5 is stored as 0 and 2.5 stays 2.5. NaN needs its own test
  // because every comparison with it is false, and it would otherwise pass through.
  s.SetAnimationSpeed(value < 0.0f || std::isnan(value) ? 0.0f : value);
  return 0;
}

int Play(lua_State* state, Sprite& s) {
  if (!s.GetEngineSprite()) return 0;
  // Calling Play with no argument starts playback, and Play(false) makes the same call as Stop.
  s.Play(Top(state) >= 1 ? FlagAt(state, 1) : true);
  return 0;
}
int Stop(lua_State* state, Sprite& s) {
  (void)state;
  if (s.GetEngineSprite()) s.Play(false);
  return 0;
}

// Takes a viewport index or a viewport object. Anything else gives no result, so the script sees
// nil rather than false. No engine sprite is required here.
int IsInViewport(lua_State* state, Sprite& s) {
  if (Top(state) < 1) return 0;
  // lua_type is strict: a string such as "1" does not count as a number and goes on to the object
  // test below.
  if (lua_type(state, 1) == LUA_TNUMBER) {
    lua_pushboolean(state, s.IsInViewport(Lua::ToU32(lua_tonumber(state, 1))));
    return 1;
  }
  if (auto* viewport = Lua::ToObjectAs<Viewport>(state, 1)) {
    lua_pushboolean(state, s.IsInViewport(viewport));
    return 1;
  }
  return 0;
}

int SetCollisionActorIndex(lua_State* state, Sprite& s) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(index, 1);
  // Converted as a signed integer, unlike frame and animation indexes, which go through ToU32.
  s.SetCollisionActorIndex(Lua::ToI32(index));
  return 0;
}

}  // namespace sprite_local
}  // namespace

#define SP(f) &Typed<Sprite, &f>

const Lua::ScriptClass& SpriteClass() {
  using namespace sprite_local;
  // The lambda runs once, on the first call, because the list has to be joined from two parts
  // before the static table can be constructed.
  static const Lua::ScriptClass scriptClass = [] {
    std::vector<MethodRecord> records = GameObjectRecords(true);
    // Entries made with SpriteForward do nothing without an engine sprite, and that includes
    // SetHUDObject and IsHUDObject. The collision and bounding rectangle display entries use plain
    // Forward and skip that check, so choose the wrapper by whether a new method needs the engine
    // sprite.
    const std::vector<MethodRecord> own = {
        SaveNetworkDataRecord(),
        LoadNetworkDataRecord(),
        {"SetFlipHorizontal", &SpriteForward<&Sprite::SetFlipHorizontal>},
        {"GetFlipHorizontal", &SpriteForward<&Sprite::GetFlipHorizontal>},
        {"SetFlipVertical", &SpriteForward<&Sprite::SetFlipVertical>},
        {"GetFlipVertical", &SpriteForward<&Sprite::GetFlipVertical>},
        {"GetCurrentFrameDelay", &SpriteForward<&Sprite::GetCurrentFrameDelay>},
        {"GetFrameDelay", &SpriteForward<&Sprite::GetFrameDelay>},
        {"GetFramesCount", &SpriteForward<&Sprite::GetFramesCount>},
        {"GetFrameWidth", &SpriteForward<&Sprite::GetFrameWidth>},
        {"GetFrameHeight", &SpriteForward<&Sprite::GetFrameHeight>},
        {"SetCurrentFrameIndex", SP(SetIndexWithRestart<&Sprite::SetCurrentFrameIndex>)},
        {"GetCurrentFrameIndex", &SpriteForward<&Sprite::GetCurrentFrameIndex>},
        {"IsEndOfAnimation", &SpriteForward<&Sprite::IsEndOfAnimation>},
        {"SetLoop", &SpriteForward<&Sprite::SetLoop>},
        {"GetLoop", &SpriteForward<&Sprite::GetLoop>},
        {"GoToFirstFrame", SP(GoToFrame<&Sprite::GoToFirstFrame>)},
        {"GoToLastFrame", SP(GoToFrame<&Sprite::GoToLastFrame>)},
        {"SetAnimationSpeed", SP(SetAnimationSpeed)},
        {"GetAnimationSpeed", &SpriteForward<&Sprite::GetAnimationSpeed>},
        {"Play", SP(Play)},
        {"Stop", SP(Stop)},
        {"IsPlaying", &SpriteForward<&Sprite::IsPlaying>},
        {"Pause", &SpriteForward<&Sprite::Pause>},
        {"IsPaused", &SpriteForward<&Sprite::IsPaused>},
        {"GetAnimationsCount", &SpriteForward<&Sprite::GetAnimationsCount>},
        {"SetCurrentAnimationIndex", SP(SetIndexWithRestart<&Sprite::SetCurrentAnimationIndex>)},
        {"GetCurrentAnimationIndex", &SpriteForward<&Sprite::GetCurrentAnimationIndex>},
        {"SetCurrentAnimationName", SP(SetCurrentAnimationName)},
        {"GetCurrentAnimationName", &SpriteForward<&Sprite::GetCurrentAnimationName>},
        {"IsInViewport", SP(IsInViewport)},
        {"SetHUDObject", &SpriteForward<&Sprite::SetHUDObject>},
        {"IsHUDObject", &SpriteForward<&Sprite::IsHUDObject>},
        {"SetCollisionActorIndex", SP(SetCollisionActorIndex)},
        {"SetVisibleCollisionData", &Forward<&Sprite::SetVisibleCollisionData>},
        {"GetVisibleCollisionData", &Forward<&Sprite::GetVisibleCollisionData>},
        {"SetCollisionDataColor", &Forward<&Sprite::SetCollisionDataColor>},
        {"GetCollisionDataColor", &Forward<&Sprite::GetCollisionDataColor>},
        {"SetVisibleBoundingRectangle", &Forward<&Sprite::SetVisibleBoundingRectangle>},
        {"GetVisibleBoundingRectangle", &Forward<&Sprite::GetVisibleBoundingRectangle>},
        {"SetBoundingRectangleColor", &Forward<&Sprite::SetBoundingRectangleColor>},
        {"GetBoundingRectangleColor", &Forward<&Sprite::GetBoundingRectangleColor>},
        GameObjectCloneRecord(),
    };
    // Appending keeps the game object's entries ahead of the sprite's own, with the clone record
    // at the very end.
    records.insert(records.end(), own.begin(), own.end());
    return Lua::ScriptClass{"Sprite", records};
  }();
  return scriptClass;
}

#undef SP

}  // namespace Halvex::ScriptTables

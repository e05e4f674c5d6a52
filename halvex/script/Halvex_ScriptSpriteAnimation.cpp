// The script table of the sprite animation.

#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace sprite_animation_local {

// ---- Sprite animation ----

#define SA(f) &Typed<SpriteAnimation, &f>

// Serves both loop limits. Without an argument the limit stays as it was.
template <void (SpriteAnimation::*Set)(std::uint32_t)>
int AnimationSetFrame(lua_State* state, SpriteAnimation& a) {
  if (Top(state) < 1) return 0;
  // The script's number is turned into an index by FrameIndexFromNumber, the same conversion that
  // GetFrameDelay uses, so a given number names the same frame in all three methods.
  HVX_NUMBER(frame, 1);
  (a.*Set)(SpriteAnimation::FrameIndexFromNumber(frame));
  return 0;
}
// Needs a frame number; without one there is no result, not a delay of 0.
int AnimationGetFrameDelay(lua_State* state, SpriteAnimation& a) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(frame, 1);
  return PushNumber(state, a.GetFrameDelay(SpriteAnimation::FrameIndexFromNumber(frame)));
}

}  // namespace sprite_animation_local
}  // namespace

// Only the three methods that take a frame number have their own wrappers. The rest go through
// Forward, including the getters of the loop limits, which hand back the stored index without a
// matching conversion in this table.
const Lua::ScriptClass& SpriteAnimationClass() {
  using namespace sprite_animation_local;
  using A = SpriteAnimation;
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

#undef SA

}  // namespace Halvex::ScriptTables

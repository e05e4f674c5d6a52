/*
 * Places particles on the rim of a circle by handing the full radius to the round emitter's shared
 * EmitAlong, which fills in both position and direction. The time argument plays no part.
 */
#include "halvex/particles/Halvex_CircleEmitter.h"

#include "halvex/script/Halvex_ScriptBinding.h"

namespace Halvex {

HVX_REGISTER_CLASS(CircleEmitter, "Halvex::CircleEmitter")

CircleEmitter::CircleEmitter() = default;
CircleEmitter::CircleEmitter(const Math::Vector2D& center, float radius) : RoundEmitter(center, radius) {}
CircleEmitter::CircleEmitter(const CircleEmitter& other) = default;
CircleEmitter::~CircleEmitter() = default;

int CircleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "CircleEmitter"); }

// Each concrete emitter needs its own override, since an inherited one would build the base's type
// and lose this Emit.
Core::Object* CircleEmitter::Clone() const { return FinishClone(new (__FILE__, __LINE__) CircleEmitter(*this)); }

void CircleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  EmitAlong(radius_, position, direction);
}

}  // namespace Halvex

/*
 * Places particles inside a disk by drawing a distance and passing it to EmitAlong in place of the
 * full radius.
 */
#include "halvex/particles/Halvex_DiskEmitter.h"

#include "halvex/script/Halvex_ScriptBinding.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(DiskEmitter, "Halvex::DiskEmitter")

DiskEmitter::DiskEmitter() = default;
DiskEmitter::DiskEmitter(const Math::Vector2D& center, float radius) : RoundEmitter(center, radius) {}
DiskEmitter::DiskEmitter(const DiskEmitter& other) = default;
DiskEmitter::~DiskEmitter() = default;

int DiskEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "DiskEmitter"); }

Core::Object* DiskEmitter::Clone() const { return FinishClone(new (__FILE__, __LINE__) DiskEmitter(*this)); }

void DiskEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  // Half of the draws fall within half the radius, which is only a quarter of the area. Drawing
  // the distance before EmitAlong fixes the order in which random numbers are used up.
  const float distance = Math::RandomFloat(0.0f, radius_);
  EmitAlong(distance, position, direction);
}

}  // namespace Halvex

/*
 * Starts particles on the outline given by the inherited corners_ and sends them straight out of
 * the edge they start on.
 */
#include "halvex/particles/Halvex_RectangleEmitter.h"

#include "halvex/script/Halvex_ScriptBinding.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(RectangleEmitter, "Halvex::RectangleEmitter")

RectangleEmitter::RectangleEmitter() = default;
RectangleEmitter::RectangleEmitter(float x, float y, float width, float height) : BoxEmitter(x, y, width, height) {}
RectangleEmitter::RectangleEmitter(const RectangleEmitter& other) = default;
RectangleEmitter::~RectangleEmitter() = default;

int RectangleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "RectangleEmitter"); }

Core::Object* RectangleEmitter::Clone() const { return FinishClone(new (__FILE__, __LINE__) RectangleEmitter(*this)); }

void RectangleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  const int side = Math::RandomInt(3);
  const Math::Vector2D& start = corners_[side];
  // The mask closes the outline: side 3 ends at (3 + 1) & 3 = 0, the first corner.
  const Math::Vector2D& end = corners_[(side + 1) & 3];
  const float u = Math::RandomFloat(0.0f, 1.0f);
  // On an edge from (0, 0) to (100, 0), u = 0.25 gives (25, 0).
  position = (end - start) * u + start;
  direction = Outward(side);
}

}  // namespace Halvex

/*
 * Places particles inside the rectangle held by BoxEmitter and sends each along one of the edge
 * directions. Position and direction are drawn independently, so a particle next to one edge may
 * well head for the opposite one.
 */
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"

#include "halvex/script/Halvex_ScriptBinding.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(FilledRectangleEmitter, "Halvex::FilledRectangleEmitter")

FilledRectangleEmitter::FilledRectangleEmitter() = default;
FilledRectangleEmitter::FilledRectangleEmitter(float x, float y, float width, float height) : BoxEmitter(x, y, width, height) {}
FilledRectangleEmitter::FilledRectangleEmitter(const FilledRectangleEmitter& other) = default;
FilledRectangleEmitter::~FilledRectangleEmitter() = default;

int FilledRectangleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "FilledRectangleEmitter"); }

Core::Object* FilledRectangleEmitter::Clone() const {
  return FinishClone(new (__FILE__, __LINE__) FilledRectangleEmitter(*this));
}

void FilledRectangleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  // Drawn before the coordinates; another order would give different particles from the same
  // random sequence.
  const int side = Math::RandomInt(3);
  // Corners 0 and 1 span the width, corners 0 and 3 the height; the default rectangle gives 0 to
  // 100 on both axes.
  const float x = Math::RandomFloat(corners_[0].x, corners_[1].x);
  const float y = Math::RandomFloat(corners_[0].y, corners_[3].y);
  position = Math::Vector2D(x, y);
  direction = Outward(side);
}

}  // namespace Halvex

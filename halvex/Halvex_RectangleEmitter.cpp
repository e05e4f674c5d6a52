/*
 * Keeps a rectangle as four corners in a fixed order and emits from the edges between neighbours.
 * Corner order matters throughout, since Emit uses one number to pick both the edge and its
 * direction.
 */
#include "halvex/Halvex_ScriptBinding.h"
#include "halvex/Halvex_RectangleEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(RectangleEmitter, "Halvex::RectangleEmitter")

namespace {
// Edge i runs from corner i to corner i + 1; its outward axis direction.
const Math::Vector2D kOutward[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
}  // namespace

RectangleEmitter::RectangleEmitter() { SetRectangle(0.0f, 0.0f, 100.0f, 100.0f); }

RectangleEmitter::RectangleEmitter(float x, float y, float width, float height) { SetRectangle(x, y, width, height); }

RectangleEmitter::RectangleEmitter(const RectangleEmitter& other) = default;
RectangleEmitter::~RectangleEmitter() = default;

int RectangleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "RectangleEmitter"); }

Core::Object* RectangleEmitter::Clone() const { return new (__FILE__, __LINE__) RectangleEmitter(*this); }
// For (10, 20, 30, 40) the corners are (10, 20), (40, 20), (40, 60) and (10, 60). The directions
// in kOutward point outward only if width and height are not negative.
void RectangleEmitter::SetRectangle(float x, float y, float width, float height) {
  corners_[0] = Math::Vector2D(x, y);
  corners_[1] = Math::Vector2D(x + width, y);
  corners_[2] = Math::Vector2D(x + width, y + height);
  corners_[3] = Math::Vector2D(x, y + height);
}

void RectangleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  // Edges 0 and 3 come up about one time in six each, edges 1 and 2 one time in three.
  const int side = Math::RandomInt(3);
  const Math::Vector2D& start = corners_[side];
  // The mask closes the outline: for side 3, 4 & 3 gives corner 0.
  const Math::Vector2D& end = corners_[(side + 1) & 3];
  const float u = Math::RandomFloat(0.0f, 1.0f);
  // With edge 1 from (40, 20) to (40, 60), u = 0.25 gives (40, 30).
  position = (end - start) * u + start;
  direction = kOutward[side];
}

void RectangleEmitter::Save(Core::File& file) {
  SaveEmitterPart(file);
  for (const Math::Vector2D& corner : corners_) Internal::WriteVector(file, corner);
}

void RectangleEmitter::Load(Core::File& file) {
  ScriptPart part;
  ReadEmitterPart(file, part);
  Math::Vector2D corners[4];
  // Corners are read into locals so that a short record changes neither them nor the emitter part.
  for (Math::Vector2D& corner : corners) corner = Internal::ReadVector(file);
  if (file.Failed()) return;
  CommitEmitterPart(std::move(part));
  for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
}

}  // namespace Halvex

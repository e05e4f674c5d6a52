/*
 * Spreads particles evenly over a rectangle and sends each along one of four axis directions,
 * drawn separately from its position. The rectangle lives as four corners, which SetRectangle
 * computes, Emit reads as bounds, and Save and Load carry as they are.
 */
#include "halvex/Halvex_ScriptBinding.h"
#include "halvex/Halvex_FilledRectangleEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(FilledRectangleEmitter, "Halvex::FilledRectangleEmitter")

namespace {
// Indexed by side in corner order: entry 0 points away from the c0 to c1 edge, entry 1 from c1 to
// c2, and so on round.
const Math::Vector2D kEdgeOutward[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
}  // namespace

FilledRectangleEmitter::FilledRectangleEmitter() { SetRectangle(0.0f, 0.0f, 100.0f, 100.0f); }

FilledRectangleEmitter::FilledRectangleEmitter(float x, float y, float width, float height) { SetRectangle(x, y, width, height); }

FilledRectangleEmitter::FilledRectangleEmitter(const FilledRectangleEmitter& other) = default;
FilledRectangleEmitter::~FilledRectangleEmitter() = default;

int FilledRectangleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "FilledRectangleEmitter"); }

Core::Object* FilledRectangleEmitter::Clone() const { return new (__FILE__, __LINE__) FilledRectangleEmitter(*this); }
// For x 10, y 20, width 30 and height 40 the corners are (10, 20), (40, 20), (40, 60) and (10,
// 60), so Emit draws x from 10 to 40 and y from 20 to 60.
void FilledRectangleEmitter::SetRectangle(float x, float y, float width, float height) {
  corners_[0] = Math::Vector2D(x, y);
  corners_[1] = Math::Vector2D(x + width, y);
  corners_[2] = Math::Vector2D(x + width, y + height);
  corners_[3] = Math::Vector2D(x, y + height);
}

void FilledRectangleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  // Must stay within 0 to 3, as it indexes the direction table directly.
  const int side = Math::RandomInt(3);
  const float x = Math::RandomFloat(corners_[0].x, corners_[1].x);
  const float y = Math::RandomFloat(corners_[0].y, corners_[3].y);
  position = Math::Vector2D(x, y);
  direction = kEdgeOutward[side];
}

void FilledRectangleEmitter::Save(Core::File& file) {
  SaveEmitterPart(file);
  for (const Math::Vector2D& corner : corners_) Internal::WriteVector(file, corner);
}

void FilledRectangleEmitter::Load(Core::File& file) {
  ScriptPart part;
  ReadEmitterPart(file, part);
  Math::Vector2D corners[4];
  // Read in the order Save wrote them, into a local array, so a failure part way leaves no mix of
  // old and new corners.
  for (Math::Vector2D& corner : corners) corner = Internal::ReadVector(file);
  if (file.Failed()) return;
  CommitEmitterPart(std::move(part));
  for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
}

}  // namespace Halvex

/*
 * Places a particle at a given distance from the centre along a random heading, and streams the
 * centre and radius.
 */
#include "halvex/particles/Halvex_RoundEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

void RoundEmitter::EmitAlong(float distance, Math::Vector2D& position, Math::Vector2D& direction) const {
  constexpr float kFullTurn = 6.2831855f;
  const float a = Math::RandomFloat(0.0f, kFullTurn);
  const Math::Vector2D u(std::cos(a), std::sin(a));
  // u has length 1, so centre (10, 0), angle 0 and distance 5 give (15, 0).
  position = center_ + u * distance;
  direction = u;
}

void RoundEmitter::Save(Core::File& file) {
  WriteScriptFields(file);
  Internal::WriteVector(file, center_);
  Core::WriteF32(file, radius_);
  SaveScriptPart(file);
}

void RoundEmitter::Load(Core::File& file) {
  ScriptFields part;
  ReadScriptFields(file, part);
  const Math::Vector2D center = Internal::ReadVector(file);
  const float radius = Core::ReadF32(file);
  // Both fields are still untouched here, so a failed read keeps the old shape.
  if (file.Failed()) return;
  CommitScriptFields(std::move(part));
  center_ = center;
  radius_ = radius;
  LoadScriptPart(file);
}

}  // namespace Halvex

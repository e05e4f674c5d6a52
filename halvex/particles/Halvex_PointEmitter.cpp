/*
 * Starts every particle at one stored point with a random heading, and saves and loads that point
 * with its angle range. Load collects all values in locals and assigns them only after the stream
 * has proved good, so a record cut short leaves the emitter's point and angles as they were.
 */
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/particles/Halvex_PointEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(PointEmitter, "Halvex::PointEmitter")

namespace {
constexpr float kDegreesToRadians = 0.0174532924f;
}  // namespace

PointEmitter::PointEmitter() = default;

PointEmitter::PointEmitter(const Math::Vector2D& position, float minimumAngle, float maximumAngle)
    : minimumAngle_(minimumAngle), maximumAngle_(maximumAngle), position_(position) {}

PointEmitter::PointEmitter(const PointEmitter& other) = default;
PointEmitter::~PointEmitter() = default;

int PointEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "PointEmitter"); }

Core::Object* PointEmitter::Clone() const { return FinishClone(new (__FILE__, __LINE__) PointEmitter(*this)); }
void PointEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  position = position_;
  // The draw is in degrees and std::cos takes radians: a draw of 90 becomes about 1.5708 and gives
  // a direction of about (0, 1).
  const float a = Math::RandomFloat(minimumAngle_, maximumAngle_) * kDegreesToRadians;
  direction = Math::Vector2D(std::cos(a), std::sin(a));
}

void PointEmitter::Save(Core::File& file) {
  WriteScriptFields(file);
  Internal::WriteVector(file, position_);
  Core::WriteF32(file, minimumAngle_);
  Core::WriteF32(file, maximumAngle_);
  SaveScriptPart(file);
}

void PointEmitter::Load(Core::File& file) {
  ScriptFields part;
  ReadScriptFields(file, part);
  const Math::Vector2D position = Internal::ReadVector(file);
  const float minimum = Core::ReadF32(file);
  const float maximum = Core::ReadF32(file);
  if (file.Failed()) return;
  CommitScriptFields(std::move(part));
  position_ = position;
  minimumAngle_ = minimum;
  maximumAngle_ = maximum;
  // Save writes the script part last, so it is read after the values above.
  LoadScriptPart(file);
}

}  // namespace Halvex

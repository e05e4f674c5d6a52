/*
 * Places each particle on a circle by drawing one angle and using its unit vector for both the
 * offset from the centre and the direction. Save and Load keep the base emitter's part first, then
 * centre and radius.
 */
#include "halvex/Halvex_ScriptBinding.h"
#include "halvex/Halvex_CircleEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(CircleEmitter, "Halvex::CircleEmitter")

namespace {
constexpr float kTwoPi = 6.2831855f;
}  // namespace

CircleEmitter::CircleEmitter() = default;

CircleEmitter::CircleEmitter(const Math::Vector2D& center, float radius) : center_(center), radius_(radius) {}

CircleEmitter::CircleEmitter(const CircleEmitter& other) = default;
CircleEmitter::~CircleEmitter() = default;

int CircleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "CircleEmitter"); }

Core::Object* CircleEmitter::Clone() const { return new (__FILE__, __LINE__) CircleEmitter(*this); }
void CircleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  const float a = Math::RandomFloat(0.0f, kTwoPi);
  // For centre (10, 20), radius 5 and a quarter turn, u is (0, 1), which gives position (10, 25)
  // and direction (0, 1). A radius of 0 puts every particle on the centre but keeps its direction.
  const Math::Vector2D u(std::cos(a), std::sin(a));
  position = center_ + u * radius_;
  direction = u;
}

void CircleEmitter::Save(Core::File& file) {
  SaveEmitterPart(file);
  Internal::WriteVector(file, center_);
  Core::WriteF32(file, radius_);
}

void CircleEmitter::Load(Core::File& file) {
  ScriptPart part;
  ReadEmitterPart(file, part);
  const Math::Vector2D center = Internal::ReadVector(file);
  const float radius = Core::ReadF32(file);
  // The values are still in locals, so a short record leaves the emitter unchanged.
  if (file.Failed()) return;
  CommitEmitterPart(std::move(part));
  center_ = center;
  radius_ = radius;
}

}  // namespace Halvex

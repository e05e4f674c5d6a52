/*
 * Places each particle in a disk from a drawn distance and a drawn angle, whose unit vector also
 * serves as the direction. The record holds the base emitter's part, then centre and radius, and
 * Load applies them only after all have been read.
 */
#include "halvex/Halvex_ScriptBinding.h"
#include "halvex/Halvex_DiskEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(DiskEmitter, "Halvex::DiskEmitter")

namespace {
constexpr float kFullTurn = 6.2831855f;
}  // namespace

DiskEmitter::DiskEmitter() = default;

DiskEmitter::DiskEmitter(const Math::Vector2D& center, float radius) : center_(center), radius_(radius) {}

DiskEmitter::DiskEmitter(const DiskEmitter& other) = default;
DiskEmitter::~DiskEmitter() = default;

int DiskEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "DiskEmitter"); }

Core::Object* DiskEmitter::Clone() const { return new (__FILE__, __LINE__) DiskEmitter(*this); }
void DiskEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  // Drawn before the angle; swapping the two would change the particles a given random sequence
  // produces. Distance is uniform, not area: about half the particles land within half the radius,
  // which is a quarter of the disk.
  const float r = Math::RandomFloat(0.0f, radius_);
  const float a = Math::RandomFloat(0.0f, kFullTurn);
  const Math::Vector2D u(std::cos(a), std::sin(a));
  position = center_ + u * r;
  // Stays a unit vector even when r is 0 and the particle starts on the centre.
  direction = u;
}

void DiskEmitter::Save(Core::File& file) {
  SaveEmitterPart(file);
  Internal::WriteVector(file, center_);
  Core::WriteF32(file, radius_);
}

void DiskEmitter::Load(Core::File& file) {
  ScriptPart part;
  ReadEmitterPart(file, part);
  const Math::Vector2D center = Internal::ReadVector(file);
  const float radius = Core::ReadF32(file);
  if (file.Failed()) return;
  CommitEmitterPart(std::move(part));
  center_ = center;
  radius_ = radius;
}

}  // namespace Halvex

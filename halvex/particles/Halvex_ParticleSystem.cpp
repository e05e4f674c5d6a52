/*
 * Simulates a set of particles and mirrors each one into the engine node's records, which the base
 * class owns. The core is InternalUpdate: it works out how many particles are due, lets the
 * emitter advance, then walks the array once, reviving dead particles, ageing and moving live ones
 * and copying the result out through CopyToNode. Particles and node records share one index, so
 * both arrays must have the same length. Reset and the constructor prefill dead particles through
 * FillParticle, and WarmUp just runs InternalUpdate repeatedly. Load reads into locals and
 * replaces the fields only once the particle data has been read whole.
 */
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/particles/Halvex_ParticleSystem.h"

#include <cmath>
#include <utility>

#include "core/Core_File.h"
#include "halvex/particles/Halvex_CircleEmitter.h"
#include "halvex/particles/Halvex_DiskEmitter.h"
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(ParticleSystem, "Halvex::ParticleSystem")

namespace {

constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kRadiansToDegrees = 57.29578f;

// A stream names its emitter by class: every emitter class must stay
// linked in with its registration.
[[maybe_unused]] const bool g_emittersRegistered =
    (ParticleEmitter::GetRegistration(), PointEmitter::GetRegistration(), LineEmitter::GetRegistration(),
     CircleEmitter::GetRegistration(), DiskEmitter::GetRegistration(), RectangleEmitter::GetRegistration(),
     FilledRectangleEmitter::GetRegistration(), true);

// Rotates by way of length and angle: (1, 0) turned by 90 degrees comes out as (0, 1), within
// rounding. A zero vector stays zero because its length is 0, whatever the angle.
Math::Vector2D Turn(const Math::Vector2D& v, float degrees) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  const float angle = std::atan2(v.y, v.x) + degrees * kDegreesToRadians;
  return Math::Vector2D(std::cos(angle) * length, std::sin(angle) * length);
}

// Two colours of 4 floats, five vectors of 2 and four single floats make 22 floats, 88 bytes, and
// the alive flag makes 89. A field added here must also go into ReadParticle and
// kParticleStreamBytes.
void WriteParticle(Core::File& file, const Particle& p) {
  Internal::WriteColor(file, p.startColor);
  Internal::WriteColor(file, p.endColor);
  for (const Math::Vector2D* v : {&p.position, &p.origin, &p.velocity, &p.startScale, &p.endScale}) {
    Internal::WriteVector(file, *v);
  }
  Core::WriteF32(file, p.rotation);
  Core::WriteF32(file, p.rotationSpeed);
  Core::WriteF32(file, p.life);
  Core::WriteF32(file, p.age);
  Core::WriteU8(file, p.alive);
}

// Reads the fields in the order WriteParticle puts them. It does not test the stream itself; Load
// checks for failure after the last field and drops the particles if there was one.
Particle ReadParticle(Core::File& file) {
  Particle p;
  p.startColor = Internal::ReadColor(file);
  p.endColor = Internal::ReadColor(file);
  for (Math::Vector2D* v : {&p.position, &p.origin, &p.velocity, &p.startScale, &p.endScale}) {
    *v = Internal::ReadVector(file);
  }
  p.rotation = Core::ReadF32(file);
  p.rotationSpeed = Core::ReadF32(file);
  p.life = Core::ReadF32(file);
  p.age = Core::ReadF32(file);
  p.alive = Core::ReadU8(file);
  return p;
}

}  // namespace

ParticleSystem::ParticleSystem() {
  for (int i = 0; i < 2; ++i) {
    startingScale_[i] = endingScale_[i] = Math::Vector2D(0.0f, 0.0f);
  }
}

// The emitter and the ranges must be in place before the loop, because FillParticle draws from
// them. The speed range is still 0 to 0 at this point, so the prefilled velocities are zero.
ParticleSystem::ParticleSystem(const Core::String& picturePath, std::uint32_t count, float size,
                               const Math::Vector2D& gravity)
    : ParticleSystemBase(picturePath, count, size),
      gravity_(gravity),
      emitter_(new (__FILE__, __LINE__) PointEmitter(Math::Vector2D(0.0f, 0.0f), 0.0f, 360.0f)) {
  const Math::Color white(1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < 2; ++i) {
    startingColor_[i] = endingColor_[i] = white;
    startingScale_[i] = endingScale_[i] = Math::Vector2D(1.0f, 1.0f);
  }
  // A rate equal to the particle count emits the whole set in one second: 200 particles give 200 a
  // second.
  rateMinimum_ = rateMaximum_ = static_cast<float>(count);
  particles_.reserve(particleCount_);
  // Uses the count the node reported when it was attached, so particles_ and the node's records
  // get the same length.
  for (std::uint32_t i = 0; i < particleCount_; ++i) {
    Particle particle;
    FillParticle(particle);
    particles_.push_back(particle);
    // Must follow the push_back, since CopyToNode reads particles_[i]. The particle is dead, so
    // this gives its record zero scale.
    CopyToNode(i);
  }
}

// Takes over the running state as well as the settings, so the copy goes on from the same ages,
// counts and emission remainder. The base part has already cloned the node with its records.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ParticleSystemBase(other),
      particles_(other.particles_),
      gravity_(other.gravity_),
      previousPosition_(other.previousPosition_),
      emitter_(other.emitter_ ? static_cast<ParticleEmitter*>(other.emitter_->Clone()) : nullptr),
      directionMode_(other.directionMode_),
      deadCount_(other.deadCount_),
      emittedCount_(other.emittedCount_),
      lifeMinimum_(other.lifeMinimum_),
      lifeMaximum_(other.lifeMaximum_),
      rotationSpeedMinimum_(other.rotationSpeedMinimum_),
      rotationSpeedMaximum_(other.rotationSpeedMaximum_),
      speedMinimum_(other.speedMinimum_),
      speedMaximum_(other.speedMaximum_),
      rateMinimum_(other.rateMinimum_),
      rateMaximum_(other.rateMaximum_),
      emissionRemainder_(other.emissionRemainder_),
      recycleParticles_(other.recycleParticles_),
      destroyIfNotRecycling_(other.destroyIfNotRecycling_),
      firstUpdate_(other.firstUpdate_) {
  for (int i = 0; i < 2; ++i) {
    startingColor_[i] = other.startingColor_[i];
    endingColor_[i] = other.endingColor_[i];
    startingScale_[i] = other.startingScale_[i];
    endingScale_[i] = other.endingScale_[i];
  }
  // Comes last so that the copied script starts on a system whose fields are all filled in.
  StartCopiedScript(other, true);
}

ParticleSystem::~ParticleSystem() {
  emitter_.Reset();
  particles_.clear();
}

int ParticleSystem::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "ParticleSystem"); }

Core::Object* ParticleSystem::Clone() const { return new (__FILE__, __LINE__) ParticleSystem(*this); }

// Leaves age, rotation and position alone, so Reset clears the first two itself. The emitter is
// asked before the speed is drawn, an order a seeded run depends on.
void ParticleSystem::FillParticle(Particle& particle) {
  // A system without an emitter (a stream gave none, or SetEmitter(null))
  // emits from its origin at rest.
  particle.origin = Math::Vector2D(0.0f, 0.0f);
  // Cleared even when there is an emitter, because a base emitter without a running script leaves
  // both outputs as they were.
  particle.velocity = Math::Vector2D(0.0f, 0.0f);
  if (emitter_) emitter_->GetPositionAndDirection(0.0f, particle.origin, particle.velocity);
  // The emitter gives a direction; the drawn speed scales it into a velocity.
  particle.velocity = particle.velocity * Math::RandomFloat(speedMinimum_, speedMaximum_);
  DrawLifeAndLook(particle);
  particle.rotationSpeed = 0.0f;
  particle.alive = 0;
}

// Also runs at each emission, which replaces the zero scales a particle was given when it retired.
void ParticleSystem::DrawLifeAndLook(Particle& particle) {
  particle.life = Math::RandomFloat(lifeMinimum_, lifeMaximum_);
  particle.startScale = Math::RandomVector2D(startingScale_[0], startingScale_[1]);
  particle.endScale = Math::RandomVector2D(endingScale_[0], endingScale_[1]);
  particle.startColor = Math::RandomColor(startingColor_[0], startingColor_[1]);
  particle.endColor = Math::RandomColor(endingColor_[0], endingColor_[1]);
}

// The bounds test uses the node's count, not the size of particles_, and so relies on the two
// being equal. Without a node there is nothing to write to.
void ParticleSystem::CopyToNode(std::uint32_t index) {
  if (index >= particleCount_ || nodeRecords_ == nullptr) return;
  const Particle& p = particles_[index];
  Engine::Particle& record = nodeRecords_[index];
  // Zero scale is what hides a dead particle; its other record fields keep their last values.
  if (!p.alive) {
    record.scaleX = 0.0f;
    record.scaleY = 0.0f;
    return;
  }
  // A life of 0 would make the blend 0/0; such a particle shows its start.
  const float t = p.life > 0.0f ? p.age / p.life : 0.0f;
  record.x = p.position.x;
  record.y = p.position.y;
  record.z = 0.0f;
  // Linear blend: a scale from 1 to 3 at age 0.5 of a life of 2 has t = 0.25 and gives 1.5.
  // InternalUpdate retires a particle once its age passes its life, so t does not exceed 1 there.
  record.scaleX = p.startScale.x + (p.endScale.x - p.startScale.x) * t;
  record.scaleY = p.startScale.y + (p.endScale.y - p.startScale.y) * t;
  record.angle = p.rotation;
  record.r = p.startColor.r + (p.endColor.r - p.startColor.r) * t;
  record.g = p.startColor.g + (p.endColor.g - p.startColor.g) * t;
  record.b = p.startColor.b + (p.endColor.b - p.startColor.b) * t;
  record.a = p.startColor.a + (p.endColor.a - p.startColor.a) * t;
}

void ParticleSystem::InternalUpdate(float dt) {
  // 1. How many particles are due: the rate's share of this update plus
  // what the last one left over.
  const float rate = Math::RandomFloat(rateMinimum_, rateMaximum_);
  // At 50 particles a second and dt = 0.05, 2.5 are due: 2 are emitted and 0.5 is kept. If the
  // next update is the same, 3.0 are due and nothing is left over. Without the remainder, low
  // rates would never emit at short time steps.
  const float due = rate * dt + emissionRemainder_;
  const float whole = std::floor(due);
  emissionRemainder_ = due - whole;
  float toEmit = whole;
  const float count = static_cast<float>(particleCount_);
  // The surplus above the particle count is dropped, not carried over, as the remainder holds only
  // the fraction.
  if (toEmit > count) toEmit = count;

  // 2. Recycling clears the counts every update; otherwise emission stops
  // once every particle has been emitted, and the system may go.
  if (recycleParticles_) {
    emittedCount_ = 0;
    deadCount_ = 0;
  } else if (emittedCount_ >= particleCount_) {
    toEmit = 0.0f;
    // Having emitted everything is not enough: the system waits until the retired count reaches
    // the total, so the last particles can finish their lives.
    if (destroyIfNotRecycling_ && deadCount_ >= particleCount_) {
      Destroy();
      // Leaves at once, so neither the emitter, the particles nor the game object part is updated
      // after Destroy.
      return;
    }
  }

  // 3.
  if (emitter_) emitter_->Update(dt);

  // 4. The displacement since the last update goes into new particles.
  const Math::Vector2D position = GetPosition();
  // Makes the first displacement zero. Otherwise a system placed at (300, 0) before its first
  // update would throw its first particles with 300 extra units of velocity.
  if (firstUpdate_) {
    previousPosition_ = position;
    firstUpdate_ = 0;
  }
  // The plain distance moved in this update, not divided by dt: a move of 5 units adds 5 to the
  // velocity of particles emitted in world mode.
  const Math::Vector2D displacement = position - previousPosition_;
  previousPosition_ = position;
  // In world mode the origin and velocity are converted once, at emission, so particles already in
  // flight do not follow the system. In local mode they stay relative to it.
  const bool world = !GetUseLocalCoordinates();
  const float angle = GetRotationAngle();

  // 5.
  const std::uint32_t n = static_cast<std::uint32_t>(particles_.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    Particle& p = particles_[i];
    // Dead slots are reused in index order, each taking 1 from toEmit. If fewer slots are dead
    // than particles are due, the rest are lost for this update.
    if (!p.alive && toEmit > 0.0f) {
      if (emitter_) emitter_->GetPositionAndDirection(dt, p.origin, p.velocity);
      if (world) {
        // Turns about the system's own origin first and moves to its position afterwards; the
        // other order would swing the particle around the world origin.
        p.origin = Turn(p.origin, angle) + position;
        p.velocity = Turn(p.velocity, angle);
        // The displacement is added after the speed factor, so the system's own motion is neither
        // scaled nor turned.
        p.velocity = p.velocity * Math::RandomFloat(speedMinimum_, speedMaximum_) + displacement;
      } else {
        p.velocity = p.velocity * Math::RandomFloat(speedMinimum_, speedMaximum_);
      }
      DrawLifeAndLook(p);
      p.alive = 1;
      if (directionMode_ == 1) p.rotationSpeed = Math::RandomFloat(rotationSpeedMinimum_, rotationSpeedMaximum_);
      ++emittedCount_;
      toEmit -= 1.0f;
    }
    // Not an else branch: a particle revived above is aged and moved in the same update, so it
    // first shows at age dt. One whose life is shorter than dt retires here without being seen.
    if (p.alive) {
      p.age += dt;
      // A strict comparison, so a particle whose age equals its life is still drawn, with its end
      // colour and scale.
      if (p.age > p.life) {
        p.alive = 0;
        p.age = 0.0f;
        p.startScale = Math::Vector2D(0.0f, 0.0f);
        p.endScale = Math::Vector2D(0.0f, 0.0f);
        ++deadCount_;
      } else {
        // Computed afresh from the origin, so step errors do not build up. From origin (0, 0) with
        // velocity (10, 0), gravity (0, -10) and age 2 the position is (20, -20). Since the
        // current gravity is used, changing it shifts particles already in flight.
        p.position = p.origin + p.velocity * p.age + (gravity_ * 0.5f) * p.age * p.age;
        if (directionMode_ == 0) {
          // The derivative of the position formula. In the same example it is (10, -20), an angle
          // of about -63 degrees.
          const Math::Vector2D v = p.velocity + gravity_ * p.age;
          p.rotation = std::atan2(v.y, v.x) * kRadiansToDegrees;
        } else {
          // Added once per update and not scaled by dt, so the turning rate follows the update
          // rate: 2 degrees at 60 updates a second is 120 degrees a second.
          p.rotation += p.rotationSpeed;
        }
      }
    }
    CopyToNode(i);
  }

  // 6.
  GameObject::InternalUpdate(dt);
}

void ParticleSystem::Reset() {
  emissionRemainder_ = 0.0f;
  emittedCount_ = 0;
  deadCount_ = 0;
  previousPosition_ = GetPosition();
  firstUpdate_ = 1;
  for (std::uint32_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    // Age must return to 0 because emission does not set it; a revived particle would otherwise
    // start partway through its life.
    p.age = 0.0f;
    p.alive = 0;
    p.rotation = 0.0f;
    FillParticle(p);
    CopyToNode(i);
  }
}

void ParticleSystem::WarmUp(float seconds) {
  // Written as a negated test so that NaN is turned away too.
  if (!(seconds > 0.0f)) return;
  // Whole hundredths only (an f32 product, fraction dropped); a count too
  // large for the counter is capped rather than converted out of range.
  const float steps = seconds * 100.0f;
  // 0.025 seconds gives 2.5 steps and runs 2 updates. The cap stays below the 32-bit limit of
  // 4294967295.
  const std::uint32_t n = steps >= 4.0e9f ? 4000000000u : static_cast<std::uint32_t>(steps);
  for (std::uint32_t i = 0; i < n; ++i) InternalUpdate(0.01f);
}

// ---- Stream ------------------------------------------------------------------------------

void ParticleSystem::Save(Core::File& file) {
  // The order from here to the end is the stream format; Load has to read the same fields in the
  // same sequence.
  SaveBasePart(file);
  Core::WriteU32(file, static_cast<std::uint32_t>(particles_.size()));
  for (const Particle& p : particles_) WriteParticle(file, p);
  Internal::WriteVector(file, gravity_);
  Internal::WriteVector(file, previousPosition_);
  for (const Math::Color* c : {&startingColor_[0], &startingColor_[1], &endingColor_[0], &endingColor_[1]}) {
    Internal::WriteColor(file, *c);
  }
  for (const Math::Vector2D* v : {&startingScale_[0], &startingScale_[1], &endingScale_[0], &endingScale_[1]}) {
    Internal::WriteVector(file, *v);
  }
  file.WriteObject(emitter_.Get());
  Core::WriteU32(file, directionMode_);
  Core::WriteU32(file, deadCount_);
  Core::WriteU32(file, emittedCount_);
  // Load reads these nine floats into ranges[0] to ranges[8] and assigns them by position, so the
  // two lists must change together.
  for (float value : {lifeMinimum_, lifeMaximum_, rotationSpeedMinimum_, rotationSpeedMaximum_, speedMinimum_,
                      speedMaximum_, rateMinimum_, rateMaximum_, emissionRemainder_}) {
    Core::WriteF32(file, value);
  }
  Core::WriteU8(file, recycleParticles_);
  Core::WriteU8(file, destroyIfNotRecycling_);
  Core::WriteU8(file, firstUpdate_);
  SaveClassPart(file);
  SaveScriptPart(file);
}

void ParticleSystem::Load(Core::File& file) {
  BasePart base;
  if (!ReadBasePart(file, base)) return;
  // The base part holds the node's records with a count of their own; this second count belongs to
  // the simulated particles and has to match it.
  const std::uint32_t count = file.ReadCount(kMaxParticles, kParticleStreamBytes);
  // The simulation and the node must hold the same particles.
  if (!file.Failed() && count != base.records.size()) file.SetFailed();
  if (file.Failed()) return;
  std::vector<Particle> particles;
  particles.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) particles.push_back(ReadParticle(file));
  const Math::Vector2D gravity = Internal::ReadVector(file);
  const Math::Vector2D previousPosition = Internal::ReadVector(file);
  Math::Color colors[4];
  for (Math::Color& c : colors) c = Internal::ReadColor(file);
  Math::Vector2D scales[4];
  for (Math::Vector2D& v : scales) v = Internal::ReadVector(file);
  // Held at once, so a failure below releases a newly read emitter.
  Core::SmartPtr<ParticleEmitter> emitter(file.ReadObjectAs<ParticleEmitter>());
  if (!file.Failed() && !emitter) file.SetFailed();  // a system always has an emitter
  const std::uint32_t directionMode = Core::ReadU32(file);
  const std::uint32_t deadCount = Core::ReadU32(file);
  const std::uint32_t emittedCount = Core::ReadU32(file);
  float ranges[9];
  for (float& value : ranges) value = Core::ReadF32(file);
  const std::uint8_t recycle = Core::ReadU8(file);
  const std::uint8_t destroy = Core::ReadU8(file);
  const std::uint8_t firstUpdate = Core::ReadU8(file);
  // The last point at which the record can be refused with the system unchanged; the lines below
  // replace its state.
  if (file.Failed() || !ReadClassPart(file)) return;

  // Builds the new node first, so the record pointer and count belong to the loaded particles by
  // the time particles_ is replaced.
  CommitBasePart(std::move(base));
  particles_ = std::move(particles);
  gravity_ = gravity;
  previousPosition_ = previousPosition;
  startingColor_[0] = colors[0];
  startingColor_[1] = colors[1];
  endingColor_[0] = colors[2];
  endingColor_[1] = colors[3];
  startingScale_[0] = scales[0];
  startingScale_[1] = scales[1];
  endingScale_[0] = scales[2];
  endingScale_[1] = scales[3];
  emitter_ = std::move(emitter);
  directionMode_ = directionMode;
  deadCount_ = deadCount;
  emittedCount_ = emittedCount;
  lifeMinimum_ = ranges[0];
  lifeMaximum_ = ranges[1];
  rotationSpeedMinimum_ = ranges[2];
  rotationSpeedMaximum_ = ranges[3];
  speedMinimum_ = ranges[4];
  speedMaximum_ = ranges[5];
  rateMinimum_ = ranges[6];
  rateMaximum_ = ranges[7];
  emissionRemainder_ = ranges[8];
  recycleParticles_ = recycle;
  destroyIfNotRecycling_ = destroy;
  firstUpdate_ = firstUpdate;
  CommitClassPart();
  // Reads the end of the record, which Save wrote last, and runs once the loaded fields are in
  // place.
  LoadScriptPart(file);
}

}  // namespace Halvex

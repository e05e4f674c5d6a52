#pragma once
// A fixed number of particles emitted through an emitter at a random rate,
// moved on a parabola under constant gravity, blended in colour and scale
// from a start to an end value over their lives, turned, and retired when
// their life is over. Every update writes each particle straight into the
// engine node's record array; nothing is allocated after construction.

#include <cstdint>
#include <vector>

#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_ParticleSystemBase.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Halvex {

struct Particle {
  Math::Color startColor{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Color endColor{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector2D position;
  Math::Vector2D origin;
  Math::Vector2D velocity;
  Math::Vector2D startScale{1.0f, 1.0f};
  Math::Vector2D endScale{1.0f, 1.0f};
  float rotation = 0.0f;       // degrees
  float rotationSpeed = 0.0f;  // degrees per update
  float life = 0.0f;           // seconds
  float age = 0.0f;            // seconds
  std::uint8_t alive = 0;
};

class ParticleSystem : public ParticleSystemBase {
  HVX_DECLARE_CLASS(ParticleSystem)

public:
  // Bytes of one particle in a stream: 22 floats and the alive flag.
  static constexpr std::uint32_t kParticleStreamBytes = 89;

  // For creation by name: no particles, no emitter until Load.
  ParticleSystem();
  // count particles, all dead, drawn with the picture at picturePath; a
  // point emitter at (0, 0) over every direction; count particles a second.
  ParticleSystem(const Core::String& picturePath, std::uint32_t count, float size, const Math::Vector2D& gravity);
  // The copy gets a clone of the source's emitter.
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // Besides the base's refusals: a particle list whose length differs from
  // the node's, or a missing emitter, fails the stream and changes nothing.
  void Load(Core::File& file) override;
  void InternalUpdate(float dt) override;

  // Every particle dead, counts and remainder cleared; the next update
  // takes the current position as the previous one.
  void Reset();
  // Runs seconds x 100 updates of 0.01 s (none for 0 or less).
  void WarmUp(float seconds);

  // ---- Settings ---------------------------------------------------------
  void SetEmitter(ParticleEmitter* emitter) { emitter_ = emitter; }
  ParticleEmitter* GetEmitter() const { return emitter_.Get(); }
  void SetGravity(const Math::Vector2D& gravity) { gravity_ = gravity; }
  const Math::Vector2D& GetGravity() const { return gravity_; }
  void SetEmissionRate(float minimum, float maximum) {
    rateMinimum_ = minimum;
    rateMaximum_ = maximum;
  }
  float GetEmissionRateMinimum() const { return rateMinimum_; }
  float GetEmissionRateMaximum() const { return rateMaximum_; }
  void SetRecycleParticles(bool recycle) { recycleParticles_ = recycle ? 1 : 0; }
  bool GetRecycleParticles() const { return recycleParticles_ != 0; }
  void SetDestroyIfNotRecycling(bool destroy) { destroyIfNotRecycling_ = destroy ? 1 : 0; }
  bool GetDestroyIfNotRecycling() const { return destroyIfNotRecycling_ != 0; }
  void SetParticleStartingColor(const Math::Color& a, const Math::Color& b) {
    startingColor_[0] = a;
    startingColor_[1] = b;
  }
  void SetParticleEndingColor(const Math::Color& a, const Math::Color& b) {
    endingColor_[0] = a;
    endingColor_[1] = b;
  }
  const Math::Color& GetParticleStartingColor(int which) const { return startingColor_[which & 1]; }
  const Math::Color& GetParticleEndingColor(int which) const { return endingColor_[which & 1]; }
  void SetParticleStartingScale(const Math::Vector2D& a, const Math::Vector2D& b) {
    startingScale_[0] = a;
    startingScale_[1] = b;
  }
  void SetParticleEndingScale(const Math::Vector2D& a, const Math::Vector2D& b) {
    endingScale_[0] = a;
    endingScale_[1] = b;
  }
  const Math::Vector2D& GetParticleStartingScale(int which) const { return startingScale_[which & 1]; }
  const Math::Vector2D& GetParticleEndingScale(int which) const { return endingScale_[which & 1]; }
  void SetParticleLifeTime(float minimum, float maximum) {
    lifeMinimum_ = minimum;
    lifeMaximum_ = maximum;
  }
  float GetParticleLifeTimeMinimum() const { return lifeMinimum_; }
  float GetParticleLifeTimeMaximum() const { return lifeMaximum_; }
  void SetParticleRotationSpeed(float minimum, float maximum) {
    rotationSpeedMinimum_ = minimum;
    rotationSpeedMaximum_ = maximum;
  }
  float GetParticleRotationSpeedMinimum() const { return rotationSpeedMinimum_; }
  float GetParticleRotationSpeedMaximum() const { return rotationSpeedMaximum_; }
  void SetParticleSpeed(float minimum, float maximum) {
    speedMinimum_ = minimum;
    speedMaximum_ = maximum;
  }
  float GetParticleSpeedMinimum() const { return speedMinimum_; }
  float GetParticleSpeedMaximum() const { return speedMaximum_; }
  // 0: each particle faces along its current velocity; 1: it spins at a
  // speed drawn at emission; other values: it keeps its stored speed.
  void SetParticleDirection(std::uint32_t mode) { directionMode_ = mode; }
  std::uint32_t GetParticleDirection() const { return directionMode_; }

  const Particle& GetParticle(std::uint32_t index) const { return particles_[index]; }
  std::uint32_t GetEmittedCount() const { return emittedCount_; }
  std::uint32_t GetDeadCount() const { return deadCount_; }
  float GetEmissionRemainder() const { return emissionRemainder_; }
  const Math::Vector2D& GetPreviousPosition() const { return previousPosition_; }
  bool IsFirstUpdate() const { return firstUpdate_ != 0; }

private:
  // Fresh origin, velocity, life, scales and colours, as a new or reset
  // system draws them (the emitter asked with t = 0).
  void FillParticle(Particle& particle);
  // A new particle's life, scales and colours, drawn from the ranges in this
  // order (a seeded run depends on it).
  void DrawLifeAndLook(Particle& particle);
  void CopyToNode(std::uint32_t index);

  std::vector<Particle> particles_;
  Math::Vector2D gravity_;
  Math::Vector2D previousPosition_;
  Math::Color startingColor_[2];
  Math::Color endingColor_[2];
  Math::Vector2D startingScale_[2];
  Math::Vector2D endingScale_[2];
  Core::SmartPtr<ParticleEmitter> emitter_;
  std::uint32_t directionMode_ = 0;
  std::uint32_t deadCount_ = 0;
  std::uint32_t emittedCount_ = 0;
  float lifeMinimum_ = 1.0f;
  float lifeMaximum_ = 1.0f;
  float rotationSpeedMinimum_ = 0.0f;
  float rotationSpeedMaximum_ = 0.0f;
  float speedMinimum_ = 0.0f;
  float speedMaximum_ = 0.0f;
  float rateMinimum_ = 0.0f;
  float rateMaximum_ = 0.0f;
  float emissionRemainder_ = 0.0f;
  std::uint8_t recycleParticles_ = 1;
  std::uint8_t destroyIfNotRecycling_ = 1;
  std::uint8_t firstUpdate_ = 1;
};

}  // namespace Halvex

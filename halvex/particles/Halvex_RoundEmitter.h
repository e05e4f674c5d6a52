#pragma once
// What the circle and the disk emitters share: a centre and a radius, and
// their saved record (the emitter's part, the centre, the radius). They
// differ only in where on the round shape a particle starts.

#include "halvex/particles/Halvex_ParticleEmitter.h"

namespace Halvex {

class RoundEmitter : public ParticleEmitter {
public:
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  void SetCenter(const Math::Vector2D& center) { center_ = center; }
  const Math::Vector2D& GetCenter() const { return center_; }
  void SetRadius(float radius) { radius_ = radius; }
  float GetRadius() const { return radius_; }

protected:
  // Centre (0, 0), radius 100.
  RoundEmitter() = default;
  RoundEmitter(const Math::Vector2D& center, float radius) : center_(center), radius_(radius) {}
  RoundEmitter(const RoundEmitter& other) = default;

  // A uniform direction and the point at distance from the centre along it.
  void EmitAlong(float distance, Math::Vector2D& position, Math::Vector2D& direction) const;

  Math::Vector2D center_;
  float radius_ = 100.0f;
};

}  // namespace Halvex

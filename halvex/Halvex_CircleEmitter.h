#pragma once
// Emits on a circle at a uniform angle, outwards along the radius. One
// random draw per particle.

#include "halvex/Halvex_ParticleEmitter.h"

namespace Halvex {

class CircleEmitter : public ParticleEmitter {
  HVX_DECLARE_CLASS(CircleEmitter)

public:
  // Centre (0, 0), radius 100.
  CircleEmitter();
  CircleEmitter(const Math::Vector2D& center, float radius);
  CircleEmitter(const CircleEmitter& other);
  ~CircleEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;

  void SetCenter(const Math::Vector2D& center) { center_ = center; }
  const Math::Vector2D& GetCenter() const { return center_; }
  void SetRadius(float radius) { radius_ = radius; }
  float GetRadius() const { return radius_; }

private:
  Math::Vector2D center_;
  float radius_ = 100.0f;
};

}  // namespace Halvex

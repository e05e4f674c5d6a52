#pragma once
// Emits from one point in a random direction between two angles (degrees,
// counter-clockwise from +x). One random draw per particle.

#include "halvex/particles/Halvex_ParticleEmitter.h"

namespace Halvex {

class PointEmitter : public ParticleEmitter {
  HVX_DECLARE_CLASS(PointEmitter)

public:
  // At (0, 0), every direction (0 to 360 degrees).
  PointEmitter();
  PointEmitter(const Math::Vector2D& position, float minimumAngle, float maximumAngle);
  PointEmitter(const PointEmitter& other);
  ~PointEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  // The stream holds the position before the two angles.
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;

  void SetPosition(const Math::Vector2D& position) { position_ = position; }
  const Math::Vector2D& GetPosition() const { return position_; }
  void SetAngles(float minimum, float maximum) {
    minimumAngle_ = minimum;
    maximumAngle_ = maximum;
  }
  float GetMinimumAngle() const { return minimumAngle_; }
  float GetMaximumAngle() const { return maximumAngle_; }

private:
  float minimumAngle_ = 0.0f;
  float maximumAngle_ = 360.0f;
  Math::Vector2D position_;
};

}  // namespace Halvex

#pragma once
// Emits inside a disk at a uniform angle and a uniform distance from the
// centre (so particles crowd towards the centre), outwards along the
// radius. Two random draws per particle: the distance, then the angle.

#include "halvex/Halvex_ParticleEmitter.h"

namespace Halvex {

class DiskEmitter : public ParticleEmitter {
  HVX_DECLARE_CLASS(DiskEmitter)

public:
  // Centre (0, 0), radius 100.
  DiskEmitter();
  DiskEmitter(const Math::Vector2D& center, float radius);
  DiskEmitter(const DiskEmitter& other);
  ~DiskEmitter() override;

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

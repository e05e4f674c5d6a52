#pragma once
// Emits uniformly along a segment, every particle along the segment's
// left-hand normal (from the first point towards the second, turned a
// quarter counter-clockwise). One random draw per particle.

#include "halvex/particles/Halvex_ParticleEmitter.h"

namespace Halvex {

class LineEmitter : public ParticleEmitter {
  HVX_DECLARE_CLASS(LineEmitter)

public:
  LineEmitter();
  LineEmitter(const Math::Vector2D& first, const Math::Vector2D& second);
  LineEmitter(const LineEmitter& other);
  ~LineEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  // A segment whose points coincide gives that point and direction (0, 0).
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;

  void SetPoints(const Math::Vector2D& first, const Math::Vector2D& second) {
    first_ = first;
    second_ = second;
  }
  const Math::Vector2D& GetFirstPoint() const { return first_; }
  const Math::Vector2D& GetSecondPoint() const { return second_; }

private:
  Math::Vector2D first_;
  Math::Vector2D second_;
};

}  // namespace Halvex

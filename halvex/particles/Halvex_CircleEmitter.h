#pragma once
// Emits on a circle at a uniform angle, outwards along the radius. One
// random draw per particle.

#include "halvex/particles/Halvex_RoundEmitter.h"

namespace Halvex {

class CircleEmitter : public RoundEmitter {
  HVX_DECLARE_CLASS(CircleEmitter)

public:
  // Centre (0, 0), radius 100.
  CircleEmitter();
  CircleEmitter(const Math::Vector2D& center, float radius);
  CircleEmitter(const CircleEmitter& other);
  ~CircleEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;
};

}  // namespace Halvex

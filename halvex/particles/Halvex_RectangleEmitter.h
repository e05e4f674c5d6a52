#pragma once
// Emits on the outline of a rectangle: an edge chosen by RandomInt(3)
// (so the edges c0-c1 and c3-c0 come up half as often as the other two),
// a uniform point on it, and the edge's outward axis direction. One
// integer and one float drawn per particle.

#include "halvex/particles/Halvex_BoxEmitter.h"

namespace Halvex {

class RectangleEmitter : public BoxEmitter {
  HVX_DECLARE_CLASS(RectangleEmitter)

public:
  // x 0, y 0, width 100, height 100.
  RectangleEmitter();
  RectangleEmitter(float x, float y, float width, float height);
  RectangleEmitter(const RectangleEmitter& other);
  ~RectangleEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;
};

}  // namespace Halvex

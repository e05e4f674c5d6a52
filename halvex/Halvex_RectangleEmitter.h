#pragma once
// Emits on the outline of a rectangle: an edge chosen by RandomInt(3)
// (so the edges c0-c1 and c3-c0 come up half as often as the other two),
// a uniform point on it, and the edge's outward axis direction for a
// rectangle built from (x, y, width, height). One integer and one float
// drawn per particle.

#include "halvex/Halvex_ParticleEmitter.h"

namespace Halvex {

class RectangleEmitter : public ParticleEmitter {
  HVX_DECLARE_CLASS(RectangleEmitter)

public:
  // x 0, y 0, width 100, height 100.
  RectangleEmitter();
  // Corners c0 = (x, y), c1 = (x + width, y), c2 = (x + width, y + height),
  // c3 = (x, y + height).
  RectangleEmitter(float x, float y, float width, float height);
  RectangleEmitter(const RectangleEmitter& other);
  ~RectangleEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;

  void SetRectangle(float x, float y, float width, float height);
  const Math::Vector2D& GetCorner(int index) const { return corners_[index & 3]; }

private:
  Math::Vector2D corners_[4];
};

}  // namespace Halvex

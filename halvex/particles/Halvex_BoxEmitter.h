#pragma once
// What the rectangle and the filled-rectangle emitters share: the four
// corners of a rectangle built from (x, y, width, height), the outward
// axis direction of each edge, and their saved record (the emitter's part,
// then the corners). They differ only in where a particle starts.

#include "halvex/particles/Halvex_ParticleEmitter.h"

namespace Halvex {

class BoxEmitter : public ParticleEmitter {
public:
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Corners c0 = (x, y), c1 = (x + width, y), c2 = (x + width, y + height),
  // c3 = (x, y + height).
  void SetRectangle(float x, float y, float width, float height);
  const Math::Vector2D& GetCorner(int index) const { return corners_[index & 3]; }

protected:
  // x 0, y 0, width 100, height 100.
  BoxEmitter() { SetRectangle(0.0f, 0.0f, 100.0f, 100.0f); }
  BoxEmitter(float x, float y, float width, float height) { SetRectangle(x, y, width, height); }
  BoxEmitter(const BoxEmitter& other) = default;

  // Edge i runs from corner i to corner i + 1; its outward axis direction.
  static const Math::Vector2D& Outward(int edge);

  Math::Vector2D corners_[4];
};

}  // namespace Halvex

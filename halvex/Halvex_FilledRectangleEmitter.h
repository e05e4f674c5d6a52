#pragma once
// Emits anywhere in the axis-aligned box of c0, c1 and c3, in one of the
// four axis directions chosen by RandomInt(3) whatever the position. One
// integer and two floats drawn per particle.

#include "halvex/Halvex_ParticleEmitter.h"

namespace Halvex {

class FilledRectangleEmitter : public ParticleEmitter {
  HVX_DECLARE_CLASS(FilledRectangleEmitter)

public:
  // x 0, y 0, width 100, height 100.
  FilledRectangleEmitter();
  // Corners c0 = (x, y), c1 = (x + width, y), c2 = (x + width, y + height),
  // c3 = (x, y + height).
  FilledRectangleEmitter(float x, float y, float width, float height);
  FilledRectangleEmitter(const FilledRectangleEmitter& other);
  ~FilledRectangleEmitter() override;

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

#pragma once
// Emits anywhere in the axis-aligned box of c0, c1 and c3, in one of the
// four axis directions chosen by RandomInt(3) whatever the position. One
// integer and two floats drawn per particle.

#include "halvex/particles/Halvex_BoxEmitter.h"

namespace Halvex {

class FilledRectangleEmitter : public BoxEmitter {
  HVX_DECLARE_CLASS(FilledRectangleEmitter)

public:
  // x 0, y 0, width 100, height 100.
  FilledRectangleEmitter();
  FilledRectangleEmitter(float x, float y, float width, float height);
  FilledRectangleEmitter(const FilledRectangleEmitter& other);
  ~FilledRectangleEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;
};

}  // namespace Halvex

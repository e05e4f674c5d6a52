#pragma once
// Vectors and colours in object streams: their f32 components in order
// (x, y; r, g, b, a), little-endian.

#include "core/Core_File.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Halvex::Internal {

inline void WriteVector(Core::File& file, const Math::Vector2D& v) {
  Core::WriteF32(file, v.x);
  Core::WriteF32(file, v.y);
}

inline Math::Vector2D ReadVector(Core::File& file) {
  const float x = Core::ReadF32(file);
  const float y = Core::ReadF32(file);
  return Math::Vector2D(x, y);
}

inline void WriteColor(Core::File& file, const Math::Color& c) {
  Core::WriteF32(file, c.r);
  Core::WriteF32(file, c.g);
  Core::WriteF32(file, c.b);
  Core::WriteF32(file, c.a);
}

inline Math::Color ReadColor(Core::File& file) {
  Math::Color c;
  c.r = Core::ReadF32(file);
  c.g = Core::ReadF32(file);
  c.b = Core::ReadF32(file);
  c.a = Core::ReadF32(file);
  return c;
}

}  // namespace Halvex::Internal

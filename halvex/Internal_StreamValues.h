#pragma once
// Vectors and colours in object streams: the math layer's one stream form
// (x, y; r, g, b, a as little-endian f32). Like the math readers, these
// give what they read even from a failed stream; a record reader keeps its
// values only when the stream is still good.

#include "core/Core_File.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Halvex::Internal {

inline void WriteVector(Core::File& file, const Math::Vector2D& v) { Math::WriteVector2D(file, v); }
inline Math::Vector2D ReadVector(Core::File& file) { return Math::ReadVector2D(file); }
inline void WriteColor(Core::File& file, const Math::Color& c) { Math::WriteRGBA(file, c); }
inline Math::Color ReadColor(Core::File& file) { return Math::ReadRGBA(file); }

}  // namespace Halvex::Internal

/*
 * Streams a colour channel by channel in a fixed order, with operators layered on the two plain
 * functions.
 */
#include "math/Math_Color.h"

#include "core/Core_File.h"

namespace Math {

void WriteRGBA(Core::File& file, const Color& color) {
  Core::WriteF32(file, color.r);
  Core::WriteF32(file, color.g);
  Core::WriteF32(file, color.b);
  Core::WriteF32(file, color.a);
}

Color ReadRGBA(Core::File& file) {
  // One statement a channel: r is read first whatever the compiler's order.
  Color read;
  read.r = Core::ReadF32(file);
  read.g = Core::ReadF32(file);
  read.b = Core::ReadF32(file);
  read.a = Core::ReadF32(file);
  return read;
}

Core::File& operator<<(Core::File& file, const Color& color) {
  WriteRGBA(file, color);
  return file;
}

Core::File& operator>>(Core::File& file, Color& color) {
  // All four channels land in a local first, so a failure at the third cannot leave the caller's
  // colour half changed.
  const Color read = ReadRGBA(file);
  if (!file.Failed()) color = read;
  return file;
}

}  // namespace Math

#include "math/Math_Color.h"

#include "core/Core_File.h"

namespace Math {

Core::File& operator<<(Core::File& file, const Color& color) {
  Core::WriteF32(file, color.r);
  Core::WriteF32(file, color.g);
  Core::WriteF32(file, color.b);
  Core::WriteF32(file, color.a);
  return file;
}

Core::File& operator>>(Core::File& file, Color& color) {
  Color read;
  read.r = Core::ReadF32(file);
  read.g = Core::ReadF32(file);
  read.b = Core::ReadF32(file);
  read.a = Core::ReadF32(file);
  if (!file.Failed()) color = read;
  return file;
}

}  // namespace Math

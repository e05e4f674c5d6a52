#pragma once
// Field helpers shared by the physics records: float lists as a u32 count
// and that many f32, and the caps that bound every count read from a stream
// before anything is allocated. Vectors use Math::WriteVector2D and
// Math::ReadVector2D.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "math/Math_Vector2D.h"

namespace Physics2D::Internal {

// Far beyond any scene the engine is meant for, small enough that a forged
// count cannot ask for a large allocation.
inline constexpr std::uint32_t kMaxBodies = 1u << 20;
inline constexpr std::uint32_t kMaxJoints = 1u << 20;
inline constexpr std::uint32_t kMaxForces = 1u << 16;
inline constexpr std::uint32_t kMaxFloatList = 1u << 16;
// Solver iterations: the setter's floor and a cap that keeps a solve finite.
inline constexpr std::uint32_t kMinIterations = 10;
inline constexpr std::uint32_t kMaxIterations = 100000;

inline void WriteFloatList(Core::File& file, const std::vector<float>& values) {
  Core::WriteU32(file, static_cast<std::uint32_t>(values.size()));
  for (float value : values) Core::WriteF32(file, value);
}

// A bad count fails the stream and gives an empty list.
inline std::vector<float> ReadFloatList(Core::File& file) {
  const std::uint32_t count = file.ReadCount(kMaxFloatList, 4);
  std::vector<float> values(count);
  for (float& value : values) value = Core::ReadF32(file);
  if (file.Failed()) values.clear();
  return values;
}

}  // namespace Physics2D::Internal

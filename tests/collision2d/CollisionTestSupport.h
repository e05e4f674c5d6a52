#pragma once
// Shared helpers of the collision tests: byte-level save and load through a
// MemoryFile, and a fixture that puts the library's process-wide values back
// to their defaults around every test, so results do not depend on order.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "core/Core_File.h"

namespace CollisionTest {

using Bytes = std::vector<std::uint8_t>;

template <class T>
Bytes SaveBytes(const T& value) {
  Core::MemoryFile file;
  value.Save(file);
  return file.Bytes();
}

// Loads bytes into target; true when the load succeeded and used every byte.
template <class T>
bool LoadAll(T& target, const Bytes& bytes) {
  Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const bool ok = target.Load(file);
  return ok && !file.Failed() && file.Remaining() == 0;
}

// Loads bytes into target and reports only whether Load claimed success.
template <class T>
bool TryLoad(T& target, const Bytes& bytes) {
  Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return target.Load(file);
}

inline void PutI32(Bytes& bytes, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

class GlobalsFixture : public ::testing::Test {
protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  static void Restore() {
    Collision2D::MaximumInterpolationValue = Collision2D::kDefaultMaximumInterpolationValue;
    Collision2D::StaticCollisionCircle::ResetSerialCounter();
    Collision2D::StaticCollisionLineSegment::ResetSerialCounter();
  }
};

}  // namespace CollisionTest

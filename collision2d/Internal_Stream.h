#pragma once
// Field-by-field stream helpers shared by the collision records (points use
// Math::WriteVector2D and Math::ReadVector2D).

#include <cstdint>

#include "core/Core_File.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

// Reads an (allocated, used) pair of an array whose used entries follow in
// the stream, each at least minEntryBytes long. Valid when
// 0 <= used < allocated <= maxAllocated and the used entries fit in what
// remains; anything else fails the stream.
inline bool ReadAllocatedAndUsed(Core::File& file, std::int32_t& allocated, std::int32_t& used,
                                 std::int32_t maxAllocated, std::uint32_t minEntryBytes) {
  allocated = Core::ReadI32(file);
  used = Core::ReadI32(file);
  if (file.Failed()) return false;
  if (used < 0 || used >= allocated || allocated > maxAllocated ||
      static_cast<std::uint64_t>(used) * minEntryBytes > file.Remaining()) {
    file.SetFailed();
    return false;
  }
  return true;
}

}  // namespace Collision2D

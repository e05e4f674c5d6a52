#pragma once
// The gameplay fields of a game class in a saved game: its counters, flags
// and speeds, written behind the engine part of the object's record in the
// order given, so that a loaded stage goes on exactly where it was saved
// (a ball keeps its remaining life, a falling block its speed, the player
// its stocks). Whole numbers are i32 and speeds f32, little-endian. A
// stream that has already failed is not read; one that fails part way is
// refused as a whole by the saved-game reader, so what the fields then
// hold does not matter.

#include <cstddef>
#include <cstdint>

#include "core/Core_File.h"

namespace Brenlow {

inline void WriteField(Core::File& file, std::int32_t value) { Core::WriteI32(file, value); }
inline void WriteField(Core::File& file, float value) { Core::WriteF32(file, value); }
template <std::size_t N>
void WriteField(Core::File& file, const std::int32_t (&values)[N]) {
  for (std::int32_t value : values) Core::WriteI32(file, value);
}

inline void ReadField(Core::File& file, std::int32_t& value) { value = Core::ReadI32(file); }
inline void ReadField(Core::File& file, float& value) { value = Core::ReadF32(file); }
template <std::size_t N>
void ReadField(Core::File& file, std::int32_t (&values)[N]) {
  for (std::int32_t& value : values) value = Core::ReadI32(file);
}

template <typename... Fields>
void WriteFields(Core::File& file, const Fields&... fields) {
  (WriteField(file, fields), ...);
}

template <typename... Fields>
void ReadFields(Core::File& file, Fields&... fields) {
  if (file.Failed()) return;
  (ReadField(file, fields), ...);
}

}  // namespace Brenlow

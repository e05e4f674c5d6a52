#pragma once
// The gameplay fields of a game class in a saved game: its counters, flags
// and speeds, written behind the engine part of the object's record in the
// order given, so that a loaded stage goes on exactly where it was saved
// (a ball keeps its remaining life, a falling block its speed, the player
// its stocks). Whole numbers are i32 and speeds f32, little-endian. A
// stream that has already failed is not read, and one that fails part way
// gives the fields back the values they had: a refused record changes none
// of them, as no other reader of the engine changes its target.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <tuple>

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

// What a field held before a read, to put back when the read fails.
template <typename T>
T Kept(const T& field) {
  return field;
}
template <std::size_t N>
std::array<std::int32_t, N> Kept(const std::int32_t (&field)[N]) {
  std::array<std::int32_t, N> kept{};
  std::copy(std::begin(field), std::end(field), kept.begin());
  return kept;
}
template <typename T>
void PutBack(T& field, const T& kept) {
  field = kept;
}
template <std::size_t N>
void PutBack(std::int32_t (&field)[N], const std::array<std::int32_t, N>& kept) {
  std::copy(kept.begin(), kept.end(), std::begin(field));
}

template <typename... Fields>
void ReadFields(Core::File& file, Fields&... fields) {
  if (file.Failed()) return;
  const auto kept = std::make_tuple(Kept(fields)...);
  (ReadField(file, fields), ...);
  if (!file.Failed()) return;
  std::apply([&](const auto&... before) { (PutBack(fields, before), ...); }, kept);
}

}  // namespace Brenlow

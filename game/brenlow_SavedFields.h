#pragma once
// The gameplay fields of a game class in a saved game: its counters, flags
// and speeds, written behind the engine part of the object's record in the
// order given, so that a loaded stage goes on exactly where it was saved
// (a ball keeps its remaining life, a falling block its speed, the player
// its stocks). Whole numbers are i32 and speeds f32, little-endian. They are
// read into copies, and applied only once the whole record has been read:
// a refused record changes none of them, as no other reader of the engine
// changes its target.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include "core/Core_File.h"

namespace Brenlow {

inline void WriteField(Core::File& file, std::int32_t value) { Core::WriteI32(file, value); }
inline void WriteField(Core::File& file, float value) { Core::WriteF32(file, value); }
template <std::size_t N>
void WriteField(Core::File& file, const std::int32_t (&values)[N]) {
  for (std::int32_t value : values) Core::WriteI32(file, value);
}

template <typename... Fields>
void WriteFields(Core::File& file, const Fields&... fields) {
  (WriteField(file, fields), ...);
}

inline void ReadField(Core::File& file, std::int32_t& value) { value = Core::ReadI32(file); }
inline void ReadField(Core::File& file, float& value) { value = Core::ReadF32(file); }
template <std::size_t N>
void ReadField(Core::File& file, std::array<std::int32_t, N>& values) {
  for (std::int32_t& value : values) value = Core::ReadI32(file);
}

// A field's value apart from the field, to read into.
template <typename T>
T Copy(const T& field) {
  return field;
}
template <std::size_t N>
std::array<std::int32_t, N> Copy(const std::int32_t (&field)[N]) {
  std::array<std::int32_t, N> copy{};
  std::copy(std::begin(field), std::end(field), copy.begin());
  return copy;
}
template <typename T>
void Assign(T& field, const T& value) {
  field = value;
}
template <std::size_t N>
void Assign(std::int32_t (&field)[N], const std::array<std::int32_t, N>& value) {
  std::copy(value.begin(), value.end(), std::begin(field));
}

// Work a read hands back, run once the whole record is known good.
using ReadCommits = std::vector<std::function<void()>>;

// Reads the fields into copies and, when the stream held them all, adds
// to commits the step that gives them to the fields; a stream that has
// failed already is not read.
template <typename... Fields>
void StageFields(Core::File& file, ReadCommits& commits, Fields&... fields) {
  if (file.Failed()) return;
  auto read = std::make_tuple(Copy(fields)...);
  std::apply([&file](auto&... values) { (ReadField(file, values), ...); }, read);
  if (file.Failed()) return;
  commits.push_back([&fields..., read] { std::apply([&](const auto&... values) { (Assign(fields, values), ...); }, read); });
}

}  // namespace Brenlow

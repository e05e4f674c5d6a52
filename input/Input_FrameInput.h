#pragma once
// A device's per-frame changes as replays store them: u32 n and n event
// codes of one byte, then u32 m and m five-byte key states. The reader is
// bounded: counts are checked against what remains and a sane maximum, and
// the two lists must be of equal length.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "input/Input_KeyState.h"

namespace Input {

// No device enters more than one event per virtual key in a frame.
constexpr std::uint32_t kMaxFrameInputEvents = 256;

void WriteFrameInputBlock(Core::File& file, const std::vector<std::uint8_t>& events,
                          const std::vector<KeyState>& states);

// On success fills both lists and returns true. On a bad count, lists of
// unequal length or a short stream the file is marked failed, the lists are
// left as they were and the answer is false.
bool ReadFrameInputBlock(Core::File& file, std::vector<std::uint8_t>& events, std::vector<KeyState>& states);

}  // namespace Input

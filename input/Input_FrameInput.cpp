/*
 * Writes one frame's key changes as two counted lists, codes then states, and reads them back in
 * the same order. With one event the block takes 4 + 1 + 4 + 5 = 14 bytes.
 */
#include "input/Input_FrameInput.h"

namespace Input {

// Neither length is checked here: the caller must pass lists of equal length, since the reader
// refuses a block whose counts differ.
void WriteFrameInputBlock(Core::File& file, const std::vector<std::uint8_t>& events,
                          const std::vector<KeyState>& states) {
  Core::WriteU32(file, static_cast<std::uint32_t>(events.size()));
  for (std::uint8_t code : events) Core::WriteU8(file, code);
  Core::WriteU32(file, static_cast<std::uint32_t>(states.size()));
  for (const KeyState& state : states) {
    std::uint8_t bytes[kKeyStateWireSize];
    EncodeKeyState(state, bytes);
    file.Write(bytes, kKeyStateWireSize);
  }
}

bool ReadFrameInputBlock(Core::File& file, std::vector<std::uint8_t>& events, std::vector<KeyState>& states) {
  if (file.Failed()) return false;
  const std::uint32_t eventCount = file.ReadCount(kMaxFrameInputEvents, 1);
  std::vector<std::uint8_t> readEvents(eventCount);
  if (eventCount > 0) file.Read(readEvents.data(), eventCount);
  const std::uint32_t stateCount = file.ReadCount(kMaxFrameInputEvents, kKeyStateWireSize);
  if (file.Failed()) return false;
  if (stateCount != eventCount) {
    // Every event needs its state; a mismatch means the data is damaged.
    file.SetFailed();
    return false;
  }
  std::vector<KeyState> readStates;
  readStates.reserve(stateCount);
  for (std::uint32_t i = 0; i < stateCount; ++i) {
    std::uint8_t bytes[kKeyStateWireSize];
    file.Read(bytes, kKeyStateWireSize);
    readStates.push_back(DecodeKeyState(bytes));
  }
  if (file.Failed()) return false;
  // Both lists were read into locals, so a stream that ends midway through the states leaves the
  // caller's lists untouched.
  events.swap(readEvents);
  states.swap(readStates);
  return true;
}

}  // namespace Input

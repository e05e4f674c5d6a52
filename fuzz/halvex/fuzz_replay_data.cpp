// Feeds arbitrary bytes to the replay data reader. A read either fails and
// leaves no frame, or gives frames whose keyboard and mouse blocks hold
// lists of equal length, whose mouse events name buttons 0 to 2 and the
// wheel's two directions only, and of which no more were promised than the
// bytes could hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "halvex/Halvex_Game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Core::Initializer core;
  if (size > (1u << 20)) return 0;
  Core::MemoryFile in(data, static_cast<std::uint32_t>(size));
  std::vector<Halvex::ReplayFrame> frames;
  const bool ok = Halvex::ReadReplayFrames(in, frames);
  if (!ok && !frames.empty()) std::abort();
  if (frames.size() * 14 > size) std::abort();
  for (const Halvex::ReplayFrame& frame : frames) {
    if (frame.keyboard.events.size() != frame.keyboard.states.size()) std::abort();
    if (frame.mouse.events.size() != frame.mouse.states.size()) std::abort();
    for (std::uint8_t code : frame.mouse.events) {
      if (code > Halvex::kReplayWheelBackward) std::abort();
    }
    // Every notch is one turn of a whole notch either way.
    for (int turn : Halvex::WheelTurnsOf(frame)) {
      if (turn != Halvex::kWheelNotch && turn != -Halvex::kWheelNotch) std::abort();
    }
    if (!frame.keyboardChanged && !frame.keyboard.events.empty()) std::abort();
  }
  // What was read writes back to a file that reads again.
  if (ok) {
    Core::MemoryFile out;
    Halvex::WriteReplayFrames(out, frames);
    Core::MemoryFile again(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    std::vector<Halvex::ReplayFrame> reread;
    if (!Halvex::ReadReplayFrames(again, reread)) std::abort();
    if (reread.size() != (frames.empty() ? 0 : frames.size() - 1)) std::abort();
  }
  return 0;
}

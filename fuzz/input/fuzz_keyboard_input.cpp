// Feeds arbitrary bytes to a remote keyboard as a packet and, read as a
// replay block, as a recorded frame: neither may index past the records,
// and whatever is accepted must come back out unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "input/Input_FrameInput.h"
#include "input/Input_KeyCodes.h"
#include "input/Input_KeyboardImp.h"

namespace {

Core::Initializer g_core;

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzPacket(const std::uint8_t* data, std::size_t size) {
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::CreateRemote();
  auto& imp = static_cast<Input::KeyboardImp&>(*keyboard);
  const auto length = static_cast<std::uint32_t>(size);
  keyboard->SetNetworkState(data, length);

  // Expected records: the last entry naming each key wins.
  std::vector<Input::KeyState> expected(Input::kKeyboardRecordCount);
  const std::uint32_t count = length / Input::kKeyboardPacketEntrySize;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Input::KeyboardPacketEntry entry =
        Input::DecodeKeyboardPacketEntry(data + i * Input::kKeyboardPacketEntrySize);
    if (entry.code < Input::kKeyboardRecordCount) expected[entry.code] = entry.state;
  }
  for (std::uint32_t vk = 0; vk < Input::kKeyboardRecordCount; ++vk) {
    Check(imp.GetRecord(static_cast<std::uint8_t>(vk)) == expected[vk]);
  }
  int code = 0;
  keyboard->AnyKey();
  keyboard->GetPressed(code);
  keyboard->GetTriggered(code);
  for (int c = -1; c <= Input::kEngineKeyCount; ++c) keyboard->IsUp(c);
}

void FuzzReplayBlock(const std::uint8_t* data, std::size_t size) {
  Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
  std::vector<std::uint8_t> events;
  std::vector<Input::KeyState> states;
  if (!Input::ReadFrameInputBlock(file, events, states)) {
    Check(events.empty() && states.empty());
    return;
  }
  Check(events.size() == states.size());
  Core::MemoryFile again;
  Input::WriteFrameInputBlock(again, events, states);
  const std::size_t used = size - static_cast<std::size_t>(file.Remaining());
  Check(again.Bytes().size() == used);
  for (std::size_t i = 0; i < used; ++i) Check(again.Bytes()[i] == data[i]);

  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::CreateRemote();
  Check(keyboard->SetFrameInput(events, states));
  auto& imp = static_cast<Input::KeyboardImp&>(*keyboard);
  for (std::size_t i = 0; i < events.size(); ++i) {
    // A later entry for the same key replaces an earlier one.
    bool last = true;
    for (std::size_t j = i + 1; j < events.size(); ++j) last = last && events[j] != events[i];
    if (last) Check(imp.GetRecord(events[i]) == states[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzPacket(data, size);
  FuzzReplayBlock(data, size);
  return 0;
}

// Feeds arbitrary bytes to a remote mouse as a packet and, read as a frame
// record followed by a replay block, as a recorded frame: bad button
// indices and unequal lists must be refused, never indexed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "input/Input_FrameInput.h"
#include "input/Input_MouseImp.h"
#include "pal/PAL_InputSource.h"

namespace {

Core::Initializer g_core;

// Keeps the fuzzer off SDL: a mouse reads the cursor when it is made.
class StillSource : public PAL::InputSource {
public:
  void ReadKeyboard(std::uint8_t down[256]) override {
    for (int i = 0; i < 256; ++i) down[i] = 0;
  }
  bool IsCapsLockOn() override { return false; }
  bool IsNumLockOn() override { return false; }
  // A fixed origin gives each new mouse a known start, which the refused-packet check in
  // FuzzPacket relies on when it expects x to be 0.
  void GetCursorScreenPosition(int& x, int& y) override { x = y = 0; }
  void SetCursorScreenPosition(int, int) override {}
  std::uint32_t GetButtons() override { return 0; }
  void ShowCursor(bool) override {}
  bool IsCursorVisible() override { return true; }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

// Any length other than kMousePacketSize must leave the new mouse at its start state. An
// exact-size packet is decoded a second time here, and the mouse's getters must agree with that
// decoding.
void FuzzPacket(const std::uint8_t* data, std::size_t size) {
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::CreateRemote();
  mouse->SetNetworkState(data, static_cast<std::uint32_t>(size));
  if (size != Input::kMousePacketSize) {
    Check(mouse->GetPositionX() == 0 && !mouse->IsPressed(0) && !mouse->IsMoved());
    return;
  }
  const Input::MousePacket packet = Input::DecodeMousePacket(data);
  Check(mouse->GetPositionX() == packet.x && mouse->GetPositionY() == packet.y);
  // Flags arrive as whole bytes and any nonzero value counts as set, so a moved byte of 2 must
  // still read as moved.
  Check(mouse->IsMoved() == (packet.moved != 0));
  Check(mouse->IsInWindow() == (packet.inWindow != 0));
  Check(mouse->IsCursorVisible() == (packet.cursorVisible != 0));
  for (int b = 0; b < Input::kMouseButtonCount; ++b) {
    Check(mouse->IsPressed(b) == (packet.buttons[b].pressed != 0));
    Check(mouse->IsUp(b) == (packet.buttons[b].up != 0));
  }
  // Re-encoding gives the same bytes apart from the two padding bytes.
  std::uint8_t again[Input::kMousePacketSize];
  Input::EncodeMousePacket(packet, again);
  for (std::uint32_t i = 0; i < Input::kMousePacketSize; ++i) {
    // Padding must be written as zero and not echoed: an input with 255 at index 15 still encodes
    // to 0 there.
    if (i == 15 || i == 27) Check(again[i] == 0);
    else Check(again[i] == data[i]);
  }
}

void FuzzReplayFrame(const std::uint8_t* data, std::size_t size) {
  // This also keeps the size subtraction below from wrapping around.
  if (size < Input::kMouseFrameRecordSize) return;
  const Input::MouseFrameRecord record = Input::DecodeMouseFrameRecord(data);
  Core::MemoryFile file(data + Input::kMouseFrameRecordSize,
                        static_cast<std::uint32_t>(size - Input::kMouseFrameRecordSize));
  std::vector<std::uint8_t> events;
  std::vector<Input::KeyState> states;
  if (!Input::ReadFrameInputBlock(file, events, states)) return;

  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::CreateRemote();
  // Whatever block the reader accepted must be accepted here too, whichever button indices it
  // names. The loop below looks only at entries for real buttons.
  Check(mouse->SetFrameInput(record, events, states));
  Input::MouseFrameRecord out;
  std::vector<std::uint8_t> outEvents;
  std::vector<Input::KeyState> outStates;
  mouse->GetFrameInput(out, outEvents, outStates);
  Check(out.x == record.x && out.y == record.y);
  for (int b = 0; b < Input::kMouseButtonCount; ++b) {
    // A button with no entry must match a default KeyState, and the last entry for a button wins:
    // with events 0, 1, 0, button 0 is compared with states[2].
    Input::KeyState expected;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i] == b) expected = states[i];
    }
    Check(mouse->IsPressed(b) == (expected.pressed != 0));
    Check(mouse->IsTriggered(b) == (expected.triggered != 0));
  }
  // Unequal lists never get through.
  if (!events.empty()) {
    // The list must not be empty for end() - 1 to be valid. Three events are then offered with two
    // states.
    std::vector<Input::KeyState> shorter(states.begin(), states.end() - 1);
    Check(!mouse->SetFrameInput(record, events, shorter));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, because PAL keeps using this address after the call; it is set before either function
  // creates a mouse.
  static StillSource source;
  PAL::SetInputSource(&source);
  if (size > (1u << 20)) return 0;
  FuzzPacket(data, size);
  FuzzReplayFrame(data, size);
  return 0;
}

#pragma once
// The polled keyboard. Game code names keys by engine code (0..195); the
// records are indexed by virtual-key code. A keyboard is local (polled from
// the platform input source once per frame) or remote (fed with another
// player's packets), and hands out / takes in its per-frame changes for
// replays.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "input/Input_KeyState.h"

namespace Input {

// One entry of a keyboard packet: the key's five flags, three zero bytes,
// then the u32 virtual-key code, little-endian. A packet is a run of these.
struct KeyboardPacketEntry {
  KeyState state;
  std::uint8_t padding[3] = {0, 0, 0};
  std::uint32_t code = 0;
};
static_assert(sizeof(KeyboardPacketEntry) == 12, "keyboard packet entries are 12 bytes");

constexpr std::uint32_t kKeyboardPacketEntrySize = 12;
constexpr std::uint32_t kKeyboardRecordCount = 256;

void EncodeKeyboardPacketEntry(const KeyboardPacketEntry& entry, std::uint8_t out[kKeyboardPacketEntrySize]);
KeyboardPacketEntry DecodeKeyboardPacketEntry(const std::uint8_t in[kKeyboardPacketEntrySize]);

class Keyboard : public Core::Object {
public:
  // A new local keyboard, made the current one.
  static Core::SmartPtr<Keyboard> Create();
  // A new remote keyboard; the current keyboard stays as it is.
  static Core::SmartPtr<Keyboard> CreateRemote();
  // The local keyboard last created and still alive, or null. No count is
  // taken.
  static Keyboard* GetCurrent();

  // Polls the input source (local keyboards only).
  virtual void Update() = 0;
  // Flags of the key an engine code names; false outside 0..195.
  virtual bool IsPressed(int code) const = 0;
  virtual bool IsTriggered(int code) const = 0;
  virtual bool IsDown(int code) const = 0;
  virtual bool IsUp(int code) const = 0;
  // Any keyboard key pressed (mouse buttons do not count).
  virtual bool AnyKey() const = 0;
  // The lowest engine code from 6 up whose key is pressed (resp. triggered).
  virtual bool GetPressed(int& code) const = 0;
  virtual bool GetTriggered(int& code) const = 0;
  // The character the key types with the current Shift and lock state; 0
  // for none.
  virtual int GetKeyAsChar(int code) const = 0;
  // Clears every record and waits until all keys are up again (or a while
  // has passed) before taking input.
  virtual void Reset() = 0;
  virtual void EndResetWait() = 0;
  // Remote keyboards: replaces the state with a packet's entries. Entries
  // naming codes of 256 or more are skipped; bytes after the last whole
  // entry are ignored.
  virtual void SetNetworkState(const void* data, std::uint32_t size) = 0;
  // Local keyboards: the packet of every record with a flag set, in a
  // process-wide buffer valid until the next call; null and 0 when there is
  // nothing to send or the keyboard is remote.
  virtual void GetNetworkState(const void*& data, std::uint32_t& size) = 0;
  // The keys entered at the last processed poll and their records; false
  // (lists untouched) when there were none.
  virtual bool GetFrameInput(std::vector<std::uint8_t>& events, std::vector<KeyState>& states) const = 0;
  // Whether the last poll was ignored by the reset wait. The lists above
  // then still hold an earlier poll's keys, which the game did not see this
  // frame: a recording takes the frame as one without changes.
  virtual bool IsLastPollIgnored() const = 0;
  // Replaces every record with a recorded frame. Lists of unequal length
  // are refused (false) and change nothing.
  virtual bool SetFrameInput(const std::vector<std::uint8_t>& events, const std::vector<KeyState>& states) = 0;
  // A value kept for the game (the engine code of its stop key).
  virtual void SetOption(std::uint32_t option) = 0;
  virtual std::uint32_t GetOption() const = 0;
};

}  // namespace Input

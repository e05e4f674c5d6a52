/*
 * Keeps key flags in records indexed by virtual-key code and answers queries made in engine codes
 * by translating them first. A local keyboard fills the records from the platform source in
 * Update, which also gathers the poll's active keys for GetFrameInput; a remote one takes them
 * from packets through SetNetworkState. SetFrameInput overwrites the records on either kind. The
 * current-keyboard pointer and the packet buffer are shared by the whole process and are not
 * locked here.
 */
#include "input/Input_KeyboardImp.h"

#include <cstring>

#include "input/Input_KeyCodes.h"
#include "pal/PAL_InputSource.h"

namespace Input {

namespace {

Keyboard* currentKeyboard = nullptr;

// The packet buffer is process-wide: callers send it before the next call.
std::uint8_t networkBuffer[kKeyboardRecordCount * kKeyboardPacketEntrySize];

void WriteU32LE(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  out[2] = static_cast<std::uint8_t>(value >> 16);
  out[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t ReadU32LE(const std::uint8_t* in) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
  // 24 would run into the sign bit.
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

}  // namespace

void EncodeKeyboardPacketEntry(const KeyboardPacketEntry& entry, std::uint8_t out[kKeyboardPacketEntrySize]) {
  EncodeKeyState(entry.state, out);
  out[5] = out[6] = out[7] = 0;
  WriteU32LE(out + 8, entry.code);
}

KeyboardPacketEntry DecodeKeyboardPacketEntry(const std::uint8_t in[kKeyboardPacketEntrySize]) {
  KeyboardPacketEntry entry;
  entry.state = DecodeKeyState(in);
  entry.code = ReadU32LE(in + 8);
  return entry;
}

Core::SmartPtr<Keyboard> Keyboard::Create() {
  Keyboard* keyboard = new ("Internal_Keyboard", 707) KeyboardImp(false);
  currentKeyboard = keyboard;
  return Core::SmartPtr<Keyboard>(keyboard);
}

Core::SmartPtr<Keyboard> Keyboard::CreateRemote() {
  return Core::SmartPtr<Keyboard>(new ("Internal_Keyboard", 718) KeyboardImp(true));
}

Keyboard* Keyboard::GetCurrent() { return currentKeyboard; }

// The wait is on from the start, so a key already held when the keyboard is created is ignored
// until the polled keys are up or the wait runs out.
KeyboardImp::KeyboardImp(bool remote)
    : remote_(remote ? 1u : 0u), option_(EngineKey::kEscape), waitCounter_(0), waiting_(1) {}

KeyboardImp::~KeyboardImp() {
  // A newer local keyboard may have taken the slot; without this test the death of an older one
  // would drop it.
  if (currentKeyboard == this) currentKeyboard = nullptr;
}

void KeyboardImp::Update() {
  if (remote_) return;
  std::uint8_t down[kKeyboardRecordCount];
  std::memset(down, 0, sizeof(down));
  PAL::GetInputSource().ReadKeyboard(down);

  lastPollIgnored_ = 0;
  if (waiting_) {
    ++waitCounter_;
    // The limit keeps a stuck key from blocking input for good. Once it is passed, or no key is
    // down, this same poll is processed, and a key still held then counts as newly triggered
    // because Reset cleared its record.
    if (waitCounter_ <= kMaxResetWaitPolls) {
      for (int k = 0; k < kPolledKeys; ++k) {
        if (down[k]) {
          lastPollIgnored_ = 1;  // a key still held since the reset: ignore this poll
          return;
        }
      }
    }
    waiting_ = 0;
    waitCounter_ = 0;
  }

  // Emptied, not freed: the lists keep their capacity from frame to frame.
  events_.clear();
  states_.clear();
  for (int k = 0; k < kPolledKeys; ++k) {
    KeyState& record = keys_[static_cast<std::size_t>(k)];
    // A release counts as active too. A key down at polls 1 and 2 and up at 3 is listed at all
    // three, the last time with only up set, and is gone from the lists at poll 4.
    if (ApplyPoll(record, down[k] != 0)) {
      events_.push_back(static_cast<std::uint8_t>(k));
      states_.push_back(record);
    }
  }
}

// Null stands for an engine code outside the table, which the four flag queries turn into false. A
// found virtual key is one byte, so it stays below the record count.
const KeyState* KeyboardImp::RecordOf(int code) const {
  std::uint8_t vk = 0;
  if (!VirtualKeyOfEngineCode(code, vk)) return nullptr;
  return &keys_[vk];
}

bool KeyboardImp::IsPressed(int code) const {
  const KeyState* record = RecordOf(code);
  return record && record->pressed;
}

bool KeyboardImp::IsTriggered(int code) const {
  const KeyState* record = RecordOf(code);
  return record && record->triggered;
}

bool KeyboardImp::IsDown(int code) const {
  const KeyState* record = RecordOf(code);
  return record && record->down;
}

bool KeyboardImp::IsUp(int code) const {
  const KeyState* record = RecordOf(code);
  return record && record->up;
}

// This scans virtual keys, not engine codes, so it can be true while GetPressed finds nothing:
// 0x16, for one, has no engine code.
bool KeyboardImp::AnyKey() const {
  // Codes 1..5 are the mouse buttons, which are polled here but are not keys.
  for (std::size_t vk = 6; vk < kKeyboardRecordCount; ++vk) {
    if (keys_[vk].pressed) return true;
  }
  return false;
}

// The lowest engine code wins when several keys are pressed; on false, code keeps the caller's
// value.
bool KeyboardImp::GetPressed(int& code) const {
  for (int c = EngineKey::kFirstKeyboardKey; c < kEngineKeyCount; ++c) {
    if (IsPressed(c)) {
      code = c;
      return true;
    }
  }
  return false;
}

bool KeyboardImp::GetTriggered(int& code) const {
  for (int c = EngineKey::kFirstKeyboardKey; c < kEngineKeyCount; ++c) {
    if (IsTriggered(c)) {
      code = c;
      return true;
    }
  }
  return false;
}

int KeyboardImp::GetKeyAsChar(int code) const {
  PAL::InputSource& source = PAL::GetInputSource();
  const bool shift = IsPressed(EngineKey::kLeftShift) || IsPressed(EngineKey::kRightShift);
  // Unequal means exactly one of the two is on: Caps Lock with Shift gives lower case again.
  // Digits and punctuation follow Shift alone.
  const bool upper = source.IsCapsLockOn() != shift;
  const bool numLock = source.IsNumLockOn();

  static constexpr char kDigitsShifted[] = ")!@#$%^&*(";
  static constexpr char kPunctuation[] = ";=,-./`[\\]'";
  static constexpr char kPunctuationShifted[] = ":+<_>?~{|}\"";

  switch (code) {
    case EngineKey::kTab: return '\t';
    case EngineKey::kReturn: return '\n';
    case EngineKey::kSpace: return ' ';
    case EngineKey::kMultiply: return '*';
    case EngineKey::kAdd: return '+';
    case EngineKey::kSubtract: return '-';
    case EngineKey::kDivide: return '/';
    case EngineKey::kDecimal: return numLock ? '.' : 0;
    default: break;
  }
  if (code >= EngineKey::kDigit0 && code < EngineKey::kDigit0 + 10) {
    const int i = code - EngineKey::kDigit0;
    return shift ? kDigitsShifted[i] : '0' + i;
  }
  if (code >= EngineKey::kLetterA && code < EngineKey::kLetterA + 26) {
    const int i = code - EngineKey::kLetterA;
    return (upper ? 'A' : 'a') + i;
  }
  if (code >= EngineKey::kNumpad0 && code < EngineKey::kNumpad0 + 10) {
    return numLock ? '0' + (code - EngineKey::kNumpad0) : 0;
  }
  // Both strings must follow the order of engine codes 155..165, eleven characters each. Code 158
  // gives index 3: '-' plain, '_' with Shift.
  if (code >= EngineKey::kOem1 && code <= EngineKey::kOem7) {
    const int i = code - EngineKey::kOem1;
    return shift ? kPunctuationShifted[i] : kPunctuation[i];
  }
  return 0;
}

void KeyboardImp::Reset() {
  for (KeyState& record : keys_) record.Clear();
  waiting_ = 1;
}

void KeyboardImp::EndResetWait() {
  waitCounter_ = 0;
  waiting_ = 0;
}

void KeyboardImp::SetNetworkState(const void* data, std::uint32_t size) {
  const std::uint32_t count = size / kKeyboardPacketEntrySize;
  if (!remote_ || !data || count < 1) return;
  // A packet carries only keys with a flag set, so the others must be cleared first. The wait that
  // Reset starts has no effect here, because Update returns at once on a remote keyboard.
  Reset();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::uint32_t i = 0; i < count; ++i) {
    const KeyboardPacketEntry entry = DecodeKeyboardPacketEntry(bytes + i * kKeyboardPacketEntrySize);
    if (entry.code >= kKeyboardRecordCount) continue;  // no such key: a peer's fault, not ours to index
    keys_[entry.code] = entry.state;
  }
}

void KeyboardImp::GetNetworkState(const void*& data, std::uint32_t& size) {
  data = nullptr;
  size = 0;
  if (remote_) return;
  std::memset(networkBuffer, 0, sizeof(networkBuffer));
  std::uint32_t count = 0;
  for (std::uint32_t vk = 0; vk < kKeyboardRecordCount; ++vk) {
    if (!keys_[vk].AnySet()) continue;
    KeyboardPacketEntry entry;
    entry.state = keys_[vk];
    entry.code = vk;
    // Entries are packed by count, not by key: with only 0x41 and 0x5A set they land at offsets 0
    // and 12, and size becomes 24.
    EncodeKeyboardPacketEntry(entry, networkBuffer + count * kKeyboardPacketEntrySize);
    ++count;
  }
  if (count > 0) {
    data = networkBuffer;
    size = count * kKeyboardPacketEntrySize;
  }
}

bool KeyboardImp::GetFrameInput(std::vector<std::uint8_t>& events, std::vector<KeyState>& states) const {
  if (events_.empty()) return false;
  events = events_;
  states = states_;
  return true;
}

bool KeyboardImp::SetFrameInput(const std::vector<std::uint8_t>& events, const std::vector<KeyState>& states) {
  // A recorded frame pairs each key with its state; anything else is damage.
  if (events.size() != states.size()) return false;
  // The recording lists only the active keys, so a key missing from it must read as idle. Should a
  // code appear twice, the later state wins.
  for (KeyState& record : keys_) record.Clear();
  for (std::size_t i = 0; i < events.size(); ++i) keys_[events[i]] = states[i];
  return true;
}

}  // namespace Input

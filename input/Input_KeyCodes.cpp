#include "input/Input_KeyCodes.h"

#include <array>

namespace Input {

namespace {

// Values are the public Windows virtual-key numbers. Several engine codes
// name one key (Kana/Hangeul/Hangul, Hanja/Kanji, NEC equal/Jisho).
constexpr std::array<std::uint8_t, kEngineKeyCount> BuildTable() {
  std::array<std::uint8_t, kEngineKeyCount> t{};
  constexpr std::uint8_t head[43] = {
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06,  // mouse buttons and Cancel
      0x08, 0x09, 0x0C, 0x0D,              // Back, Tab, Clear, Return
      0x10, 0x11, 0x12, 0x13, 0x14,        // Shift, Control, Menu, Pause, Capital
      0x15, 0x15, 0x15, 0x17, 0x18, 0x19, 0x19,  // Kana, Hangeul, Hangul, Junja, Final, Hanja, Kanji
      0x1B, 0x1C, 0x1D, 0x1E, 0x1F,        // Escape, Convert, NonConvert, Accept, ModeChange
      0x20, 0x21, 0x22, 0x23, 0x24,        // Space, Prior, Next, End, Home
      0x25, 0x26, 0x27, 0x28,              // arrows
      0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // Select, Print, Execute, Snapshot, Insert, Delete, Help
  };
  int i = 0;
  for (std::uint8_t vk : head) t[i++] = vk;
  for (int d = 0; d < 10; ++d) t[i++] = static_cast<std::uint8_t>(0x30 + d);  // 43..52
  for (int l = 0; l < 26; ++l) t[i++] = static_cast<std::uint8_t>(0x41 + l);  // 53..78
  t[i++] = 0x5B;                                                               // LWin
  t[i++] = 0x5C;                                                               // RWin
  t[i++] = 0x5D;                                                               // Apps
  t[i++] = 0x5F;                                                               // Sleep
  for (int n = 0; n < 16; ++n) t[i++] = static_cast<std::uint8_t>(0x60 + n);  // 83..98: keypad
  for (int f = 0; f < 24; ++f) t[i++] = static_cast<std::uint8_t>(0x70 + f);  // 99..122: F1..F24
  t[i++] = 0x90;                                                               // NumLock
  t[i++] = 0x91;                                                               // Scroll
  t[i++] = 0x92;                                                               // OEM NEC equal
  for (int o = 0x92; o <= 0x96; ++o) t[i++] = static_cast<std::uint8_t>(o);   // 126..130: Fujitsu OEM keys
  for (int o = 0xA0; o <= 0xB7; ++o) t[i++] = static_cast<std::uint8_t>(o);   // 131..154: sided modifiers, browser, media
  for (int o = 0xBA; o <= 0xC0; ++o) t[i++] = static_cast<std::uint8_t>(o);   // 155..161: OEM 1, plus .. OEM 3
  for (int o = 0xDB; o <= 0xDF; ++o) t[i++] = static_cast<std::uint8_t>(o);   // 162..166: OEM 4..8
  for (int o = 0xE1; o <= 0xE7; ++o) t[i++] = static_cast<std::uint8_t>(o);   // 167..173: OEM AX .. Packet
  for (int o = 0xE9; o <= 0xFE; ++o) t[i++] = static_cast<std::uint8_t>(o);   // 174..195: OEM reset .. OEM clear
  return t;
}

constexpr auto kTable = BuildTable();

static_assert(kTable[22] == 0x1B && kTable[27] == 0x20 && kTable[43] == 0x30 && kTable[78] == 0x5A);
static_assert(kTable[83] == 0x60 && kTable[98] == 0x6F && kTable[122] == 0x87 && kTable[123] == 0x90);
static_assert(kTable[131] == 0xA0 && kTable[155] == 0xBA && kTable[165] == 0xDE && kTable[168] == 0xE2);
static_assert(kTable[174] == 0xE9 && kTable[195] == 0xFE);
static_assert(kTable[EngineKey::kControl] == 0x11 && kTable[EngineKey::kF1] == 0x70);
static_assert(kTable[EngineKey::Digit(9)] == 0x39 && kTable[EngineKey::Letter('Z')] == 0x5A);
static_assert(kTable[EngineKey::kShift] == 0x10 && kTable[EngineKey::kAlt] == 0x12);
static_assert(kTable[EngineKey::kTab] == 0x09 && kTable[EngineKey::kReturn] == 0x0D);
static_assert(kTable[EngineKey::Function(11)] == 0x7A && kTable[EngineKey::Function(12)] == 0x7B);
static_assert(kTable[EngineKey::kLeft] == 0x25 && kTable[EngineKey::kDown] == 0x28);

}  // namespace

bool VirtualKeyOfEngineCode(int code, std::uint8_t& vk) {
  if (code < 0 || code >= kEngineKeyCount) {
    vk = 0;
    return false;
  }
  vk = kTable[static_cast<std::size_t>(code)];
  return true;
}

}  // namespace Input

#pragma once
// Windows virtual-key codes (their public values), which the engine's key
// tables are indexed by, and the one mapping from SDL scancodes to them.

#include <cstdint>

namespace PAL {

namespace VK {
constexpr std::uint8_t LBUTTON = 0x01, RBUTTON = 0x02, CANCEL = 0x03, MBUTTON = 0x04, XBUTTON1 = 0x05,
                       XBUTTON2 = 0x06;
constexpr std::uint8_t BACK = 0x08, TAB = 0x09, CLEAR = 0x0C, RETURN = 0x0D;
constexpr std::uint8_t SHIFT = 0x10, CONTROL = 0x11, MENU = 0x12, PAUSE = 0x13, CAPITAL = 0x14;
constexpr std::uint8_t KANA = 0x15, JUNJA = 0x17, FINAL = 0x18, KANJI = 0x19;
constexpr std::uint8_t ESCAPE = 0x1B, CONVERT = 0x1C, NONCONVERT = 0x1D, ACCEPT = 0x1E, MODECHANGE = 0x1F;
constexpr std::uint8_t SPACE = 0x20, PRIOR = 0x21, NEXT = 0x22, END = 0x23, HOME = 0x24;
constexpr std::uint8_t LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28;
constexpr std::uint8_t SELECT = 0x29, PRINT = 0x2A, EXECUTE = 0x2B, SNAPSHOT = 0x2C, INSERT = 0x2D, DELETE_ = 0x2E,
                       HELP = 0x2F;
constexpr std::uint8_t KEY_0 = 0x30, KEY_A = 0x41;
constexpr std::uint8_t LWIN = 0x5B, RWIN = 0x5C, APPS = 0x5D, SLEEP = 0x5F;
constexpr std::uint8_t NUMPAD0 = 0x60, MULTIPLY = 0x6A, ADD = 0x6B, SEPARATOR = 0x6C, SUBTRACT = 0x6D,
                       DECIMAL = 0x6E, DIVIDE = 0x6F;
constexpr std::uint8_t F1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr std::uint8_t NUMLOCK = 0x90, SCROLL = 0x91, OEM_FJ_JISHO = 0x92;
constexpr std::uint8_t LSHIFT = 0xA0, RSHIFT = 0xA1, LCONTROL = 0xA2, RCONTROL = 0xA3, LMENU = 0xA4, RMENU = 0xA5;
constexpr std::uint8_t BROWSER_BACK = 0xA6, BROWSER_FORWARD = 0xA7, BROWSER_REFRESH = 0xA8, BROWSER_STOP = 0xA9,
                       BROWSER_SEARCH = 0xAA, BROWSER_FAVORITES = 0xAB, BROWSER_HOME = 0xAC;
constexpr std::uint8_t VOLUME_MUTE = 0xAD, VOLUME_DOWN = 0xAE, VOLUME_UP = 0xAF, MEDIA_NEXT_TRACK = 0xB0,
                       MEDIA_PREV_TRACK = 0xB1, MEDIA_STOP = 0xB2, MEDIA_PLAY_PAUSE = 0xB3, LAUNCH_MAIL = 0xB4,
                       LAUNCH_MEDIA_SELECT = 0xB5, LAUNCH_APP1 = 0xB6, LAUNCH_APP2 = 0xB7;
constexpr std::uint8_t OEM_1 = 0xBA, OEM_PLUS = 0xBB, OEM_COMMA = 0xBC, OEM_MINUS = 0xBD, OEM_PERIOD = 0xBE,
                       OEM_2 = 0xBF, OEM_3 = 0xC0, OEM_4 = 0xDB, OEM_5 = 0xDC, OEM_6 = 0xDD, OEM_7 = 0xDE,
                       OEM_102 = 0xE2;
}  // namespace VK

// The virtual key of one SDL scancode (an SDL_Scancode value). Letters
// follow the layout (layoutKey is SDL_GetKeyFromScancode of it), digits and
// everything else the key's position; the keypad gives digits only while
// Num Lock is on. 0 when the key has no virtual key.
std::uint8_t VirtualKeyFromScancode(int scancode, std::int32_t layoutKey, bool numLock);

// Fills down[] from SDL scancode states (nonzero = held): every mapped key,
// plus the plain Shift, Control and Alt codes when either side is held.
void MapKeyboardState(const std::uint8_t* scancodeDown, int scancodeCount, std::int32_t (*layoutKeyOf)(int),
                      bool numLock, std::uint8_t down[256]);

}  // namespace PAL

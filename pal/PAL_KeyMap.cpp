/*
 * Turns SDL's per-scancode key state into a 256-entry table indexed by Windows virtual-key code.
 * MapKeyboardState walks the held scancodes, gets a code for each from VirtualKeyFromScancode and
 * then adds the unsided modifier codes. That lookup tries letters, the digit row, the keypad and
 * last a fixed table; the first match wins. Zero means no virtual key throughout, so entry 0 is
 * never set. Nothing is kept between calls: the layout lookup and the Num Lock state come in as
 * arguments.
 */
#include "pal/PAL_KeyMap.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstring>

namespace PAL {

namespace {

// The keypad keys give digits with Num Lock on and navigation keys with it
// off, as on Windows.
std::uint8_t KeypadKey(int scancode, bool numLock) {
  // Only keys whose meaning depends on Num Lock belong here. Zero from the default sends the
  // caller on to FixedKey, which holds the keypad's Enter and operators.
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return numLock ? VK::NUMPAD0 + 0 : VK::INSERT;
    case SDL_SCANCODE_KP_1: return numLock ? VK::NUMPAD0 + 1 : VK::END;
    case SDL_SCANCODE_KP_2: return numLock ? VK::NUMPAD0 + 2 : VK::DOWN;
    case SDL_SCANCODE_KP_3: return numLock ? VK::NUMPAD0 + 3 : VK::NEXT;
    case SDL_SCANCODE_KP_4: return numLock ? VK::NUMPAD0 + 4 : VK::LEFT;
    case SDL_SCANCODE_KP_5: return numLock ? VK::NUMPAD0 + 5 : VK::CLEAR;
    case SDL_SCANCODE_KP_6: return numLock ? VK::NUMPAD0 + 6 : VK::RIGHT;
    case SDL_SCANCODE_KP_7: return numLock ? VK::NUMPAD0 + 7 : VK::HOME;
    case SDL_SCANCODE_KP_8: return numLock ? VK::NUMPAD0 + 8 : VK::UP;
    case SDL_SCANCODE_KP_9: return numLock ? VK::NUMPAD0 + 9 : VK::PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK::DECIMAL : VK::DELETE_;
    default: return 0;
  }
}

// Keys that neither the layout nor Num Lock changes. This is the last lookup, so a zero from here
// means the key stays unmapped.
std::uint8_t FixedKey(int scancode) {
  // SDL numbers F1 to F12 and F13 to F24 as two separate runs, while the virtual keys form one
  // run. So F13 needs its own base: 0x70 + 12 = 0x7C, and F24 ends at 0x87.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return VK::F1 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return VK::F1 + 12 + (scancode - SDL_SCANCODE_F13);
  switch (scancode) {
    case SDL_SCANCODE_RETURN: return VK::RETURN;
    // Shares its code with the main Enter key, so the table cannot tell which of the two is held.
    case SDL_SCANCODE_KP_ENTER: return VK::RETURN;
    case SDL_SCANCODE_ESCAPE: return VK::ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK::BACK;
    case SDL_SCANCODE_TAB: return VK::TAB;
    case SDL_SCANCODE_SPACE: return VK::SPACE;
    case SDL_SCANCODE_CAPSLOCK: return VK::CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK::SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK: return VK::SCROLL;
    case SDL_SCANCODE_PAUSE: return VK::PAUSE;
    case SDL_SCANCODE_INSERT: return VK::INSERT;
    case SDL_SCANCODE_HOME: return VK::HOME;
    case SDL_SCANCODE_PAGEUP: return VK::PRIOR;
    case SDL_SCANCODE_DELETE: return VK::DELETE_;
    case SDL_SCANCODE_END: return VK::END;
    case SDL_SCANCODE_PAGEDOWN: return VK::NEXT;
    case SDL_SCANCODE_RIGHT: return VK::RIGHT;
    case SDL_SCANCODE_LEFT: return VK::LEFT;
    case SDL_SCANCODE_DOWN: return VK::DOWN;
    case SDL_SCANCODE_UP: return VK::UP;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK::NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK::DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK::MULTIPLY;
    case SDL_SCANCODE_KP_MINUS: return VK::SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK::ADD;
    case SDL_SCANCODE_APPLICATION: return VK::APPS;
    case SDL_SCANCODE_HELP: return VK::HELP;
    case SDL_SCANCODE_SELECT: return VK::SELECT;
    case SDL_SCANCODE_EXECUTE: return VK::EXECUTE;
    case SDL_SCANCODE_SLEEP: return VK::SLEEP;
    // Modifiers give only their sided codes here; MapKeyboardState derives the plain ones once all
    // keys are in.
    case SDL_SCANCODE_LCTRL: return VK::LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK::RCONTROL;
    case SDL_SCANCODE_LSHIFT: return VK::LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK::RSHIFT;
    case SDL_SCANCODE_LALT: return VK::LMENU;
    case SDL_SCANCODE_RALT: return VK::RMENU;
    case SDL_SCANCODE_LGUI: return VK::LWIN;
    case SDL_SCANCODE_RGUI: return VK::RWIN;
    case SDL_SCANCODE_MUTE: return VK::VOLUME_MUTE;
    case SDL_SCANCODE_VOLUMEDOWN: return VK::VOLUME_DOWN;
    case SDL_SCANCODE_VOLUMEUP: return VK::VOLUME_UP;
    case SDL_SCANCODE_AUDIONEXT: return VK::MEDIA_NEXT_TRACK;
    case SDL_SCANCODE_AUDIOPREV: return VK::MEDIA_PREV_TRACK;
    case SDL_SCANCODE_AUDIOSTOP: return VK::MEDIA_STOP;
    case SDL_SCANCODE_AUDIOPLAY: return VK::MEDIA_PLAY_PAUSE;
    case SDL_SCANCODE_MAIL: return VK::LAUNCH_MAIL;
    case SDL_SCANCODE_MEDIASELECT: return VK::LAUNCH_MEDIA_SELECT;
    case SDL_SCANCODE_COMPUTER: return VK::LAUNCH_APP1;
    case SDL_SCANCODE_CALCULATOR: return VK::LAUNCH_APP2;
    case SDL_SCANCODE_AC_BACK: return VK::BROWSER_BACK;
    case SDL_SCANCODE_AC_FORWARD: return VK::BROWSER_FORWARD;
    case SDL_SCANCODE_AC_REFRESH: return VK::BROWSER_REFRESH;
    case SDL_SCANCODE_AC_STOP: return VK::BROWSER_STOP;
    case SDL_SCANCODE_AC_SEARCH: return VK::BROWSER_SEARCH;
    case SDL_SCANCODE_AC_BOOKMARKS: return VK::BROWSER_FAVORITES;
    case SDL_SCANCODE_AC_HOME: return VK::BROWSER_HOME;
    // Punctuation by position, as the US layout names it.
    case SDL_SCANCODE_SEMICOLON: return VK::OEM_1;
    case SDL_SCANCODE_EQUALS: return VK::OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK::OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK::OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK::OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK::OEM_2;
    case SDL_SCANCODE_GRAVE: return VK::OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK::OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK::OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK::OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK::OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK::OEM_102;
    // The same code as the US backslash position, so either key sets the same entry.
    case SDL_SCANCODE_NONUSHASH: return VK::OEM_5;
    default: return 0;
  }
}

}  // namespace

// The order matters: the layout's letter is tried before the position, so a letter key that the
// layout moves is not caught by the positional rule below it.
std::uint8_t VirtualKeyFromScancode(int scancode, std::int32_t layoutKey, bool numLock) {
  // Windows letter keys follow the layout (Q and A swap on AZERTY).
  if (layoutKey >= SDLK_a && layoutKey <= SDLK_z) {
    // A layout letter counts only at these positions. Semicolon is among them because a layout may
    // put a letter there, as AZERTY does with M; a letter reported for another position falls
    // through to the positional rules.
    if ((scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) || scancode == SDL_SCANCODE_SEMICOLON ||
        scancode == SDL_SCANCODE_COMMA) {
      // On AZERTY the key at SDL's A position reports q, so the result is 0x41 + 16 = 0x51, the
      // code of Q.
      return static_cast<std::uint8_t>(VK::KEY_A + (layoutKey - SDLK_a));
    }
  }
  // Reached when the layout gives no Latin letter, such as a Cyrillic layout or a layoutKey of 0.
  // The US position then decides, so the key still has a code.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<std::uint8_t>(VK::KEY_A + (scancode - SDL_SCANCODE_A));
  }
  // The digit row gives digit keys on every layout, AZERTY included.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    // SDL orders this row 1 to 9 and then 0, while the virtual codes start at 0. Scancode 1 gives
    // 0x31 and 9 gives 0x39; 0 cannot share the formula and has its own line.
    return static_cast<std::uint8_t>(VK::KEY_0 + 1 + (scancode - SDL_SCANCODE_1));
  }
  if (scancode == SDL_SCANCODE_0) return VK::KEY_0;
  // Zero means the key does not depend on Num Lock, so the fixed table gets its turn.
  if (std::uint8_t keypad = KeypadKey(scancode, numLock)) return keypad;
  return FixedKey(scancode);
}

// The caller passes at least scancodeCount readable states and a table of 256 entries.
void MapKeyboardState(const std::uint8_t* scancodeDown, int scancodeCount, std::int32_t (*layoutKeyOf)(int),
                      bool numLock, std::uint8_t down[256]) {
  // Old entries must go first, because the loop only sets entries and would otherwise leave
  // released keys held.
  std::memset(down, 0, 256);
  for (int scancode = 0; scancode < scancodeCount; ++scancode) {
    if (!scancodeDown[scancode]) continue;
    // With no layout lookup the key is 0, which puts letters at their US positions.
    const std::uint8_t vk = VirtualKeyFromScancode(scancode, layoutKeyOf ? layoutKeyOf(scancode) : 0, numLock);
    // Several scancodes can share one code, such as Home and keypad 7 with Num Lock off. Since
    // entries are only set, the code stays held while either key is down.
    if (vk) down[vk] = 1;
  }
  // These run after the loop, when both sides are known. No scancode maps to a mouse button code,
  // so those entries are still zero on return.
  if (down[VK::LSHIFT] || down[VK::RSHIFT]) down[VK::SHIFT] = 1;
  if (down[VK::LCONTROL] || down[VK::RCONTROL]) down[VK::CONTROL] = 1;
  if (down[VK::LMENU] || down[VK::RMENU]) down[VK::MENU] = 1;
}

}  // namespace PAL

/*
 * Checks how SDL key input becomes virtual key codes, at two levels. A table feeds single keys to
 * VirtualKeyFromScancode, then a made-up keyboard state goes through MapKeyboardState as a whole.
 * Both tests pass in plain values, so neither opens a window nor pumps events.
 */
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pal/PAL_KeyMap.h"

namespace {

// One lookup and its expected result. The physical key and the key the layout puts there are
// separate fields because they may disagree: Q's position with SDLK_a must give 0x41.
struct KeyCase {
  int scancode;
  std::int32_t layoutKey;
  bool numLock;
  std::uint8_t vk;
};

TEST(PalKeyMap, ScancodesMapToTheirVirtualKeys) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, false, 0x41},
      {SDL_SCANCODE_Q, SDLK_a, false, 0x41},  // AZERTY: the key left of Z types 'a'
      {SDL_SCANCODE_Z, SDLK_z, false, 0x5A},
      {SDL_SCANCODE_SEMICOLON, SDLK_m, false, 0x4D},
      {SDL_SCANCODE_1, SDLK_AMPERSAND, false, 0x31},  // digits by position
      {SDL_SCANCODE_0, SDLK_0, false, 0x30},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, false, PAL::VK::RETURN},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, PAL::VK::RETURN},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 0x1B},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, 0x08},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, false, 0x20},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, false, 0x25},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, false, 0x28},
      {SDL_SCANCODE_F1, SDLK_F1, false, 0x70},
      {SDL_SCANCODE_F12, SDLK_F12, false, 0x7B},
      {SDL_SCANCODE_F24, SDLK_F24, false, 0x87},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 0x60},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, true, 0x69},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, false, PAL::VK::INSERT},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, false, PAL::VK::END},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, PAL::VK::DECIMAL},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, PAL::VK::DELETE_},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, 0xA0},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, 0xA3},
      {SDL_SCANCODE_RALT, SDLK_RALT, false, 0xA5},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, 0xBA},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, false, 0xBB},
      {SDL_SCANCODE_SLASH, SDLK_SLASH, false, 0xBF},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, 0xC0},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, false, 0xDB},
      {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, false, 0xDC},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, false, 0xDE},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, false, 0xE2},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, 0x14},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, 0x13},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, 0},
  };
  for (const auto& c : cases) {
    // The lock state is printed as well because keypad scancodes appear twice: KP_0 gives 0x60
    // with Num Lock on and INSERT with it off.
    EXPECT_EQ(PAL::VirtualKeyFromScancode(c.scancode, c.layoutKey, c.numLock), c.vk)
        << "scancode " << c.scancode << " numLock " << c.numLock;
  }
}

TEST(PalKeyMap, EitherSideOfAModifierSetsThePlainCodeToo) {
  // One entry per SDL scancode, so that each SDL_SCANCODE_ constant is a valid index.
  std::vector<std::uint8_t> scancodes(SDL_NUM_SCANCODES, 0);
  scancodes[SDL_SCANCODE_RSHIFT] = 1;
  scancodes[SDL_SCANCODE_LCTRL] = 1;
  scancodes[SDL_SCANCODE_X] = 1;
  // Left unset on purpose of the check below: the count reads all 256 entries, so MapKeyboardState
  // has to write each of them, not just those of held keys.
  std::uint8_t down[256];
  PAL::MapKeyboardState(scancodes.data(), static_cast<int>(scancodes.size()), nullptr, false, down);
  EXPECT_TRUE(down[PAL::VK::SHIFT]);
  EXPECT_TRUE(down[PAL::VK::RSHIFT]);
  EXPECT_FALSE(down[PAL::VK::LSHIFT]);
  EXPECT_TRUE(down[PAL::VK::CONTROL]);
  EXPECT_FALSE(down[PAL::VK::MENU]);
  EXPECT_TRUE(down[0x58]);
  // Three held keys give five codes: RSHIFT and SHIFT, LCTRL and CONTROL, and X. A stray code
  // anywhere in the table breaks the count.
  int held = 0;
  for (int i = 0; i < 256; ++i) held += down[i] != 0;
  EXPECT_EQ(held, 5);
}

}  // namespace

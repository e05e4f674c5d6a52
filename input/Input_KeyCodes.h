#pragma once
// Engine key codes (what game code, the GUI and scripts name keys by) and
// the fixed table that turns them into the virtual-key codes the keyboard's
// records are indexed by.

#include <cstdint>

namespace Input {

constexpr int kEngineKeyCount = 196;

// Engine codes the keyboard itself refers to.
namespace EngineKey {
constexpr int kTab = 7, kReturn = 9, kShift = 10, kControl = 11, kAlt = 12, kEscape = 22, kSpace = 27;
constexpr int kLeft = 32, kUp = 33, kRight = 34, kDown = 35;
constexpr int kDigit0 = 43, kLetterA = 53, kF1 = 99;
constexpr int kNumpad0 = 83, kMultiply = 93, kAdd = 94, kSubtract = 96, kDecimal = 97, kDivide = 98;
constexpr int kLeftShift = 131, kRightShift = 132;
constexpr int kOem1 = 155, kOem7 = 165;
// The first code that is a keyboard key rather than a mouse button.
constexpr int kFirstKeyboardKey = 6;
// The digits 0..9 and the letters 'A'..'Z' run in order.
constexpr int Digit(int digit) { return kDigit0 + digit; }
constexpr int Letter(char upper) { return kLetterA + (upper - 'A'); }
// F1..F24 run in order too.
constexpr int Function(int number) { return kF1 + (number - 1); }
}  // namespace EngineKey

// The virtual key of an engine code; false (vk = 0) outside 0..195.
bool VirtualKeyOfEngineCode(int code, std::uint8_t& vk);

}  // namespace Input

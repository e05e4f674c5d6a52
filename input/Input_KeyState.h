#pragma once
// The five per-poll flags of one key or mouse button, and the one
// transition rule that keyboard and mouse share.

#include <cstdint>

namespace Input {

struct KeyState {
  std::uint8_t pressed = 0;    // down at this poll
  std::uint8_t triggered = 0;  // went down at this poll
  std::uint8_t held = 0;       // down at the previous poll as well, or just went down
  std::uint8_t down = 0;       // same as triggered; kept apart for callers that ask for it
  std::uint8_t up = 0;         // came up; stays set through an immediate new press

  bool AnySet() const { return pressed | triggered | held | down | up; }
  void Clear() { *this = KeyState(); }
  friend bool operator==(const KeyState&, const KeyState&) = default;
};
static_assert(sizeof(KeyState) == 5, "KeyState travels as five bytes");

constexpr std::uint32_t kKeyStateWireSize = 5;

// Applies one poll that found the key down (or not). Returns true when the
// key is active at this poll (down, or released just now): pollers enter
// exactly those keys into their per-frame event list.
inline bool ApplyPoll(KeyState& state, bool isDown) {
  if (isDown) {
    // up is left alone on purpose: it stays set from a release through a
    // new press until a poll finds the key idle.
    if (!state.held) {
      state.pressed = state.triggered = state.held = state.down = 1;
    } else {
      state.pressed = 1;
      state.triggered = state.down = 0;
    }
    return true;
  }
  const bool released = state.held != 0;
  state.pressed = state.triggered = state.held = state.down = 0;
  state.up = released ? 1 : 0;
  return released;
}

inline void EncodeKeyState(const KeyState& state, std::uint8_t* out) {
  out[0] = state.pressed;
  out[1] = state.triggered;
  out[2] = state.held;
  out[3] = state.down;
  out[4] = state.up;
}

inline KeyState DecodeKeyState(const std::uint8_t* in) {
  KeyState state;
  state.pressed = in[0];
  state.triggered = in[1];
  state.held = in[2];
  state.down = in[3];
  state.up = in[4];
  return state;
}

}  // namespace Input

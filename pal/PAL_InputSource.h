#pragma once
// Where polled keyboard and mouse input comes from. Production reads SDL's
// state after the message pump; tests install a fake source. Wheel turns are
// events, not state: the pump hands them to the wheel listeners.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct SDL_Window;

namespace PAL {

// Mouse button bits of GetButtons.
enum MouseButtonBit : std::uint32_t {
  kMouseLeft = 1u << 0,
  kMouseRight = 1u << 1,
  kMouseMiddle = 1u << 2,
  kMouseX1 = 1u << 3,
  kMouseX2 = 1u << 4,
};

class InputSource {
public:
  virtual ~InputSource() = default;
  // down[vk] is nonzero for every virtual key held, the mouse buttons
  // included (VK 1, 2, 4, 5, 6), and both the sided and the plain codes of
  // Shift, Control and Alt.
  virtual void ReadKeyboard(std::uint8_t down[256]) = 0;
  virtual bool IsCapsLockOn() = 0;
  virtual bool IsNumLockOn() = 0;
  // Desktop coordinates, y down.
  virtual void GetCursorScreenPosition(int& x, int& y) = 0;
  virtual void SetCursorScreenPosition(int x, int y) = 0;
  virtual std::uint32_t GetButtons() = 0;  // MouseButtonBit
  virtual void ShowCursor(bool visible) = 0;
  virtual bool IsCursorVisible() = 0;
  // The client area of a window in desktop coordinates: its origin and
  // size. False (and all four zero) for a null window. Production asks SDL;
  // a fake source answers without a real window.
  virtual bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height);
};

// The source in use: the installed one, else the SDL source.
InputSource& GetInputSource();
// Null restores the SDL source. The caller keeps ownership.
void SetInputSource(InputSource* source);

// Wheel listeners receive 120 per notch, positive away from the user. They
// run on the main thread inside the pump.
using WheelListener = std::function<void(int delta)>;
using WheelListenerHandle = std::uint64_t;  // 0: none
WheelListenerHandle AddWheelListener(WheelListener listener);
void RemoveWheelListener(WheelListenerHandle handle);
// Delivers one wheel turn to every listener (the pump's entry point; tests
// call it directly). Nothing while a playback feeds the wheel.
void DispatchWheel(int delta);

// Replays. A recording keeps the turns that reached a listener (with none
// listening a turn changes nothing, and a replay must not add it); a
// playback holds the live wheel back, as it overrides the keys, and hands
// the listeners the recorded turns itself.
//
// The turns DispatchWheel gave at least one listener since the last call,
// in order (turns is replaced). Between two calls at most
// kMaxHeardWheelTurns are kept apart; later ones add to the last, so their
// sum is never lost: whole while it fits an int, beyond that in its
// direction and its value modulo 65,536 (what a 16-bit listener keeps), in
// whole notches when its turns were.
inline constexpr std::size_t kMaxHeardWheelTurns = 256;
void TakeHeardWheelTurns(std::vector<int>& turns);
// While on, the pump's turns (DispatchWheel) reach no listener.
void SetWheelPlayback(bool on);
bool IsWheelPlayback();
// Delivers a recorded turn to every listener, playback or not; it is not
// kept as heard.
void DispatchPlayedWheel(int delta);

}  // namespace PAL

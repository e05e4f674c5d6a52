#include "pal/PAL_InputSource.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "pal/Internal_InputEvents.h"
#include "pal/Internal_WindowArea.h"
#include "pal/PAL_KeyMap.h"
#include "pal/PAL_Window.h"

namespace PAL {

namespace {

std::int32_t LayoutKeyOf(int scancode) { return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)); }

// Presses seen by the pump since the readers last looked, and the pointer
// as the last report of either kind placed it.
struct PendingInput {
  std::uint8_t keys[SDL_NUM_SCANCODES] = {};
  std::uint32_t buttonsForKeyboard = 0;  // MouseButtonBit
  std::uint32_t buttonsForMouse = 0;
  bool pointerKnown = false;
  int pointerX = 0;
  int pointerY = 0;
  bool motionWaiting = false;
  int motionX = 0;
  int motionY = 0;
  bool globalKnown = false;
  int globalX = 0;
  int globalY = 0;
};
PendingInput pending;

std::uint32_t ButtonBitOf(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    case SDL_BUTTON_X1: return kMouseX1;
    case SDL_BUTTON_X2: return kMouseX2;
    default: return 0;
  }
}

// Buttons held now, as the window's own button events left them (the global
// record on X11 only follows relative device motion).
std::uint32_t HeldButtons() {
  const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
  std::uint32_t bits = 0;
  for (std::uint8_t button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button) {
    if (state & SDL_BUTTON(button)) bits |= ButtonBitOf(button);
  }
  return bits;
}

class SdlInputSource final : public InputSource {
public:
  // SDL keeps the keyboard state up to date as the pump takes events, as
  // the Windows key state followed the message queue; a key that went down
  // and up again since the last read still counts as down for this one.
  void ReadKeyboard(std::uint8_t down[256]) override {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) {
      std::memset(down, 0, 256);
    } else {
      count = std::clamp(count, 0, static_cast<int>(SDL_NUM_SCANCODES));
      std::uint8_t merged[SDL_NUM_SCANCODES];
      for (int i = 0; i < count; ++i) merged[i] = static_cast<std::uint8_t>(state[i] | pending.keys[i]);
      MapKeyboardState(merged, count, &LayoutKeyOf, IsNumLockOn(), down);
    }
    std::memset(pending.keys, 0, sizeof(pending.keys));
    const std::uint32_t buttons = HeldButtons() | pending.buttonsForKeyboard;
    pending.buttonsForKeyboard = 0;
    if (buttons & kMouseLeft) down[VK::LBUTTON] = 1;
    if (buttons & kMouseRight) down[VK::RBUTTON] = 1;
    if (buttons & kMouseMiddle) down[VK::MBUTTON] = 1;
    if (buttons & kMouseX1) down[VK::XBUTTON1] = 1;
    if (buttons & kMouseX2) down[VK::XBUTTON2] = 1;
  }
  bool IsCapsLockOn() override { return (SDL_GetModState() & KMOD_CAPS) != 0; }
  bool IsNumLockOn() override { return (SDL_GetModState() & KMOD_NUM) != 0; }
  // The newest of two reports: motion events carry every move the window
  // sees, absolute or relative; the global record follows relative device
  // motion outside the window too, and is read at the moment of asking.
  void GetCursorScreenPosition(int& x, int& y) override {
    if (pending.motionWaiting) {
      pending.pointerX = pending.motionX;
      pending.pointerY = pending.motionY;
      pending.pointerKnown = true;
      pending.motionWaiting = false;
    }
    int globalX = 0;
    int globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    const bool globalMoved = !pending.globalKnown || globalX != pending.globalX || globalY != pending.globalY;
    pending.globalKnown = true;
    pending.globalX = globalX;
    pending.globalY = globalY;
    if (globalMoved || !pending.pointerKnown) {
      pending.pointerX = globalX;
      pending.pointerY = globalY;
      pending.pointerKnown = true;
    }
    x = pending.pointerX;
    y = pending.pointerY;
  }
  void SetCursorScreenPosition(int x, int y) override {
    SDL_WarpMouseGlobal(x, y);
    pending.pointerX = x;
    pending.pointerY = y;
    pending.pointerKnown = true;
    pending.motionWaiting = false;
  }
  // A button that went down and up again since the last read still counts
  // as down for this one.
  std::uint32_t GetButtons() override {
    const std::uint32_t bits = HeldButtons() | pending.buttonsForMouse;
    pending.buttonsForMouse = 0;
    return bits;
  }
  void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
  bool IsCursorVisible() override { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
};

InputSource* installedSource = nullptr;

struct WheelEntry {
  WheelListenerHandle handle;
  WheelListener listener;
};
std::vector<WheelEntry>& WheelListeners() {
  static std::vector<WheelEntry> listeners;
  return listeners;
}
WheelListenerHandle nextWheelHandle = 1;
bool wheelPlayback = false;
std::vector<int>& HeardWheelTurns() {
  static std::vector<int> turns;
  return turns;
}

// Returns whether any listener was there to hear the turn.
bool DeliverWheel(int delta) {
  // A listener may remove itself (or another) while it runs, so call a copy.
  const std::vector<WheelEntry> listeners = WheelListeners();
  for (const auto& entry : listeners) entry.listener(delta);
  return !listeners.empty();
}

}  // namespace

void NoteKeyPressed(int scancode) {
  if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) pending.keys[scancode] = 1;
}

void NoteButtonPressed(std::uint8_t button) {
  const std::uint32_t bit = ButtonBitOf(button);
  pending.buttonsForKeyboard |= bit;
  pending.buttonsForMouse |= bit;
}

void NotePointerAt(int x, int y) {
  pending.motionWaiting = true;
  pending.motionX = x;
  pending.motionY = y;
}

// The area the window system granted, the same the renderer fits into.
bool InputSource::GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) {
  x = y = width = height = 0;
  if (!window) return false;
  if (const Window* owner = Window::FromWindowId(SDL_GetWindowID(window))) {
    return owner->GetGrantedArea(x, y, width, height);
  }
  return MeasureWindowArea(window, x, y, width, height);
}

InputSource& GetInputSource() {
  static SdlInputSource sdlSource;
  return installedSource ? *installedSource : sdlSource;
}

void SetInputSource(InputSource* source) { installedSource = source; }

WheelListenerHandle AddWheelListener(WheelListener listener) {
  if (!listener) return 0;
  const WheelListenerHandle handle = nextWheelHandle++;
  WheelListeners().push_back({handle, std::move(listener)});
  return handle;
}

void RemoveWheelListener(WheelListenerHandle handle) {
  auto& listeners = WheelListeners();
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if (it->handle == handle) {
      listeners.erase(it);
      return;
    }
  }
}

void DispatchWheel(int delta) {
  if (wheelPlayback || !DeliverWheel(delta)) return;
  std::vector<int>& heard = HeardWheelTurns();
  if (heard.size() < kMaxHeardWheelTurns) {
    heard.push_back(delta);
  } else {
    heard.back() = FitWheelDelta(static_cast<long long>(heard.back()) + delta);
  }
}

// A clamp would keep the direction but not the low 16 bits, and a listener
// summing in 16 bits (the game's) would then hear the recorded frame turn
// the other way from the live one. Whole steps of 65,536 keep both, but
// they must be whole notches too: a sum of whole notches taken back by less
// could come back small and not whole, and a recording keeps a part of a
// notch as a whole one, which the 16-bit sum never held. 983,040 (15 steps
// of 65,536, 8,192 notches) is the least step that is both. The int range
// spans thousands of such steps, so it always holds a value the sum reaches
// by them, and the one nearest the range's end keeps the direction.
int FitWheelDelta(long long delta) {
  constexpr long long kStep = 65536 * 15;
  if (delta > INT_MAX) delta -= (delta - INT_MAX + kStep - 1) / kStep * kStep;
  if (delta < INT_MIN) delta += (static_cast<long long>(INT_MIN) - delta + kStep - 1) / kStep * kStep;
  return static_cast<int>(delta);
}

void TakeHeardWheelTurns(std::vector<int>& turns) {
  turns.clear();
  turns.swap(HeardWheelTurns());
}

void SetWheelPlayback(bool on) { wheelPlayback = on; }
bool IsWheelPlayback() { return wheelPlayback; }

void DispatchPlayedWheel(int delta) { DeliverWheel(delta); }

}  // namespace PAL

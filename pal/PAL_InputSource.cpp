#include "pal/PAL_InputSource.h"

#include <SDL.h>

#include <cstring>
#include <utility>
#include <vector>

#include "pal/PAL_KeyMap.h"

namespace PAL {

namespace {

std::int32_t LayoutKeyOf(int scancode) { return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)); }

class SdlInputSource final : public InputSource {
public:
  // SDL keeps the keyboard state up to date as the pump takes events, as
  // the Windows key state followed the message queue.
  void ReadKeyboard(std::uint8_t down[256]) override {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (!state) {
      std::memset(down, 0, 256);
    } else {
      MapKeyboardState(state, count, &LayoutKeyOf, IsNumLockOn(), down);
    }
    const std::uint32_t buttons = GetButtons();
    if (buttons & kMouseLeft) down[VK::LBUTTON] = 1;
    if (buttons & kMouseRight) down[VK::RBUTTON] = 1;
    if (buttons & kMouseMiddle) down[VK::MBUTTON] = 1;
    if (buttons & kMouseX1) down[VK::XBUTTON1] = 1;
    if (buttons & kMouseX2) down[VK::XBUTTON2] = 1;
  }
  bool IsCapsLockOn() override { return (SDL_GetModState() & KMOD_CAPS) != 0; }
  bool IsNumLockOn() override { return (SDL_GetModState() & KMOD_NUM) != 0; }
  void GetCursorScreenPosition(int& x, int& y) override { SDL_GetGlobalMouseState(&x, &y); }
  void SetCursorScreenPosition(int x, int y) override { SDL_WarpMouseGlobal(x, y); }
  std::uint32_t GetButtons() override {
    const Uint32 state = SDL_GetGlobalMouseState(nullptr, nullptr);
    std::uint32_t bits = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) bits |= kMouseLeft;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) bits |= kMouseRight;
    if (state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) bits |= kMouseMiddle;
    if (state & SDL_BUTTON(SDL_BUTTON_X1)) bits |= kMouseX1;
    if (state & SDL_BUTTON(SDL_BUTTON_X2)) bits |= kMouseX2;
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

}  // namespace

bool InputSource::GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) {
  x = y = width = height = 0;
  if (!window) return false;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  return true;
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
  // A listener may remove itself (or another) while it runs, so call a copy.
  const std::vector<WheelEntry> listeners = WheelListeners();
  for (const auto& entry : listeners) entry.listener(delta);
}

}  // namespace PAL

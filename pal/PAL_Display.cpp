#include "pal/PAL_Display.h"

#include <SDL.h>

#include "pal/Internal_WindowManager.h"
#include "pal/PAL_Window.h"

namespace PAL {

namespace {

DisplayModeInfo FromSdl(const SDL_DisplayMode& mode) {
  DisplayModeInfo info;
  info.width = mode.w > 0 ? static_cast<std::uint32_t>(mode.w) : 0;
  info.height = mode.h > 0 ? static_cast<std::uint32_t>(mode.h) : 0;
  info.colorBits = SDL_BITSPERPIXEL(mode.format);
  if (info.colorBits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) info.colorBits = 32;
  info.refreshRate = mode.refresh_rate > 0 ? static_cast<std::uint32_t>(mode.refresh_rate) : 60;
  return info;
}

SDL_DisplayMode ToSdl(const DisplayModeInfo& info) {
  SDL_DisplayMode mode;
  SDL_zero(mode);
  mode.w = static_cast<int>(info.width);
  mode.h = static_cast<int>(info.height);
  mode.refresh_rate = static_cast<int>(info.refreshRate);
  mode.format = info.colorBits >= 24 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
  return mode;
}

}  // namespace

std::vector<DisplayModeInfo> EnumerateDisplayModes() {
  std::vector<DisplayModeInfo> modes;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0) modes.push_back(FromSdl(mode));
  }
  return modes;
}

bool GetDesktopDisplayMode(DisplayModeInfo& info) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  info = FromSdl(mode);
  return true;
}

bool TestDisplayMode(const DisplayModeInfo& info) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const SDL_DisplayMode wanted = ToSdl(info);
  SDL_DisplayMode closest;
  return SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr;
}

bool CanGoFullScreen() {
  const Window* window = Window::GetMainWindow();
  return !window || !window->GetHWND() || WindowManagerDoesFullScreen(window->GetHWND());
}

bool EnterFullScreen(Window& window, const DisplayModeInfo& info) {
  (void)info;
  SDL_Window* handle = window.GetHWND();
  if (!handle) return false;
  // The desktop keeps its own mode: the window covers it and the renderer
  // scales the game's logical size into it. A real mode switch at a fixed
  // size and rate is not something every display or driver offers.
  SDL_ClearError();
  window.ForgetGrantedArea();
  window.KeepOutOfSharing();
  if (SDL_SetWindowFullscreen(handle, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  // The window system may still refuse; only a window that says it is
  // fullscreen counts as switched.
  return (SDL_GetWindowFlags(handle) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool LeaveFullScreen(Window& window) {
  SDL_Window* handle = window.GetHWND();
  if (!handle) return false;
  window.ForgetGrantedArea();
  return SDL_SetWindowFullscreen(handle, 0) == 0;
}

}  // namespace PAL

#pragma once
// Display modes of the first display and the switch of a window into and out
// of desktop fullscreen.

#include <cstdint>
#include <vector>

namespace PAL {

class Window;

struct DisplayModeInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t colorBits = 0;
  std::uint32_t refreshRate = 0;  // Hz
};

// Every mode of the first display in SDL's order. X11 reports 32-bit modes
// as 24 bits of depth; they are given as 32. An unknown rate is 60 Hz.
std::vector<DisplayModeInfo> EnumerateDisplayModes();
bool GetDesktopDisplayMode(DisplayModeInfo& mode);
// Whether the display offers a mode close enough to switch to.
bool TestDisplayMode(const DisplayModeInfo& mode);
// Whether asking for fullscreen makes a window cover the display. On X11
// only a window manager that offers the EWMH fullscreen state carries the
// request out; with none, or with an older one (twm), the window stays a
// window while SDL reports the switch done. Asked of the main window's
// window system; true without a window.
bool CanGoFullScreen();
// The window covers the display in the desktop's own mode (the mode asked
// for is not switched to); false when SDL refuses. Where CanGoFullScreen
// is false the request is made all the same and SDL's record claims the
// display: ask that first.
bool EnterFullScreen(Window& window, const DisplayModeInfo& mode);
// Back to a desktop window; the desktop mode returns.
bool LeaveFullScreen(Window& window);

}  // namespace PAL

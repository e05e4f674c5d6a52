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
// The window covers the display in the desktop's own mode (the mode asked
// for is not switched to); false when SDL or the window system refuses.
bool EnterFullScreen(Window& window, const DisplayModeInfo& mode);
// Back to a desktop window; the desktop mode returns.
bool LeaveFullScreen(Window& window);

}  // namespace PAL

// Kept out of the unity batches: Xlib's macros (None, Bool, Status, ...) must
// not reach the other platform sources.
#include "pal/Internal_WindowArea.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace PAL {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool MeasureX11(SDL_Window* window, int& x, int& y, int& width, int& height) {
  SDL_SysWMinfo info;
  // SDL reads the version the caller was built with from this field, so it must be filled in
  // before the query.
  SDL_VERSION(&info.version);
  // A build with X11 support can still run on another video driver, and then the x11 member of the
  // union holds nothing usable.
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  ::Display* display = info.info.x11.display;
  const ::Window handle = info.info.x11.window;
  if (!display || !handle) return false;
  ::Window root = 0;
  int localX = 0, localY = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, handle, &root, &localX, &localY, &w, &h, &border, &depth)) return false;
  ::Window child = 0;
  int rootX = 0, rootY = 0;
  // XGetGeometry places the window relative to its parent, which may be a window manager's frame,
  // so the client's own corner is translated to the root instead.
  if (!XTranslateCoordinates(display, handle, root, 0, 0, &rootX, &rootY, &child)) return false;
  // The results are written only after both queries succeed, so a failure leaves the caller's
  // zeros for the fallback.
  x = rootX;
  y = rootY;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}
#endif

}  // namespace

bool MeasureWindowArea(SDL_Window* window, int& x, int& y, int& width, int& height) {
  x = y = width = height = 0;
  if (!window) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (MeasureX11(window, x, y, width, height)) return true;
#endif
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (width <= 0 || height <= 0) SDL_GetWindowSize(window, &width, &height);
  return true;
}

}  // namespace PAL

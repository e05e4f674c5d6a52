// Kept out of the unity batches: Xlib's macros (None, Bool, Status, ...) must
// not reach the other platform sources.
#include "pal/Internal_WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "pal/Internal_WindowArea.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace PAL {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Of(SDL_Window* window, ::Display*& display, ::Window& handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return display != nullptr && handle != 0;
}

// The window a property of type WINDOW names, or 0.
::Window WindowProperty(::Display* display, ::Window owner, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<::Window*>(data);
    XFree(data);
  }
  return named;
}

// A manager running: someone holds the root window's substructure
// redirection, which only one client at a time can.
bool ManagerRunning(::Display* display, ::Window root) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, root, &attributes) &&
         (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// An EWMH manager names a window of its own on the root, and that window
// names itself; a name left behind by a manager that has gone fails the
// second check (the window is gone, or names nothing).
bool ManagerListsFullScreen(::Display* display, ::Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window own = WindowProperty(display, root, check);
  if (own == 0) return false;
  // The manager's window may be gone, which Xlib reports through the error
  // handler: the question is asked with a silent one.
  XSync(display, False);
  int (*previous)(::Display*, XErrorEvent*) = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  const ::Window named = WindowProperty(display, own, check);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (named != own) return false;

  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  bool listed = false;
  long offset = 0;
  for (;;) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, supported, offset, 1024, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success ||
        !data) {
      break;
    }
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count && !listed; ++i) listed = atoms[i] == fullscreen;
    }
    XFree(data);
    if (listed || after == 0 || count == 0) break;
    offset += static_cast<long>(count);
  }
  return listed;
}
#endif

}  // namespace

bool WindowManagerDoesFullScreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Display* display = nullptr;
  ::Window handle = 0;
  if (X11Of(window, display, handle)) {
    const ::Window root = DefaultRootWindow(display);
    return ManagerRunning(display, root) && ManagerListsFullScreen(display, root);
  }
#endif
  (void)window;
  return true;
}

bool MeasureClientOrigin(SDL_Window* window, int& x, int& y) {
  int width = 0, height = 0;
  return window != nullptr && MeasureWindowArea(window, x, y, width, height);
}

}  // namespace PAL

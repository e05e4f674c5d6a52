#pragma once
// Waiting, with no clock, for a window to settle: for what the X server and
// SDL say about its place, size and state to stop changing. A round trip on
// SDL's own connection brings in every event the server sent it before, a
// pump hands them to SDL, and the window has settled once one more such
// step changes nothing that either side says. However long a busy machine
// makes each step take, the answer is the same.
//
// Include after the engine's headers: Xlib defines macros (None, Bool, ...)
// that the engine's own names use.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "tests/common/LongWaitSupport.h"

namespace HalvexTest {

// SDL's X connection and window, when its video is X11.
inline bool X11Of(SDL_Window* window, ::Display*& display, ::Window& handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  handle = info.info.x11.window;
  return display != nullptr && handle != 0;
}

// What the server and SDL say about a window.
struct WindowFacts {
  int serverX = 0, serverY = 0;  // the client area's top-left on the root
  int serverWidth = 0, serverHeight = 0;
  ::Window serverParent = 0;
  int mapState = 0;
  int sdlX = 0, sdlY = 0, sdlWidth = 0, sdlHeight = 0;
  Uint32 sdlFlags = 0;
  bool operator==(const WindowFacts&) const = default;
};

inline WindowFacts FactsOf(SDL_Window* window) {
  WindowFacts facts;
  ::Display* display = nullptr;
  ::Window handle = 0;
  if (X11Of(window, display, handle)) {
    ::Window child = 0;
    XTranslateCoordinates(display, handle, DefaultRootWindow(display), 0, 0, &facts.serverX, &facts.serverY, &child);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, handle, &attributes)) {
      facts.serverWidth = attributes.width;
      facts.serverHeight = attributes.height;
      facts.mapState = attributes.map_state;
    }
    ::Window root = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, handle, &root, &facts.serverParent, &children, &count) && children) XFree(children);
  }
  SDL_GetWindowPosition(window, &facts.sdlX, &facts.sdlY);
  SDL_GetWindowSize(window, &facts.sdlWidth, &facts.sdlHeight);
  facts.sdlFlags = SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SHOWN | SDL_WINDOW_HIDDEN |
                                                  SDL_WINDOW_BORDERLESS | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED);
  return facts;
}

// A round trip on SDL's own connection: every event the server sent it
// before is then in Xlib's queue, where SDL's next pump finds it.
inline void RoundTrip(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window handle = 0;
  if (X11Of(window, display, handle)) XSync(display, False);
}

// Runs step (a round trip and a pump, with whatever else the caller needs
// carried out first) until the facts after it are those before it. A
// window that never settles is ctest's timeout to catch; the note says
// which wait it was.
template <typename Step>
void SettleWindow(SDL_Window* window, Step step) {
  const LongWaitNote note("the window to settle (what the X server and SDL say of it to stop changing)");
  WindowFacts before = FactsOf(window);
  for (;;) {
    step();
    const WindowFacts now = FactsOf(window);
    if (now == before) return;
    before = now;
  }
}

}  // namespace HalvexTest

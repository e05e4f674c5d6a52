#include <SDL.h>

#include "pal/Internal_InputEvents.h"
#include "pal/Internal_SdlVideo.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_Window.h"

namespace PAL {

namespace {

void HandleCloseRequest(Window* window) {
  if (window) {
    window->RequestClose();
  } else {
    PostQuit();
  }
}

}  // namespace

bool ProcessMessages() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return true;
  const Uint32 quitType = GetQuitEventType();
  // What the window system granted is asked again once per pass: a size,
  // move or display change may have come since.
  Window::ForgetGrantedAreas();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (quitType != 0 && event.type == quitType) return false;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) HandleCloseRequest(Window::FromWindowId(event.window.windowID));
        if (Window* window = Window::FromWindowId(event.window.windowID)) window->ForgetGrantedArea();
        break;
      case SDL_DISPLAYEVENT:
        Window::ForgetGrantedAreas();
        break;
      case SDL_KEYDOWN:
        if (!event.key.repeat) NoteKeyPressed(event.key.keysym.scancode);
        break;
      case SDL_MOUSEBUTTONDOWN:
        NoteButtonPressed(event.button.button);
        break;
      case SDL_MOUSEMOTION: {
        // Window pixels from the window's own origin, as the X server placed it.
        int x = 0, y = 0, width = 0, height = 0;
        const Window* window = Window::FromWindowId(event.motion.windowID);
        if (window && window->GetGrantedArea(x, y, width, height)) NotePointerAt(x + event.motion.x, y + event.motion.y);
        break;
      }
      case SDL_QUIT:
        // A signal or the desktop asking the program to end: the same as
        // closing the application's window.
        HandleCloseRequest(Window::GetMainWindow());
        break;
      case SDL_MOUSEWHEEL: {
        // SDL's count of notches is a full int (an evdev device reports any
        // amount), so 120 per notch can leave the int range; the fit brings
        // it back in whole notches.
        long long delta = static_cast<long long>(event.wheel.y) * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
        if (delta != 0) DispatchWheel(FitWheelDelta(delta));
        break;
      }
      default:
        break;
    }
  }
  return true;
}

void PostQuit() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    // No window exists yet; keep the event queue alive for the quit request
    // for the rest of the process.
    struct EventsLease {
      bool ready = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
      ~EventsLease() {
        if (ready) SDL_QuitSubSystem(SDL_INIT_EVENTS);
      }
    };
    static EventsLease lease;
    if (!lease.ready) return;
  }
  const Uint32 quitType = GetQuitEventType();
  if (quitType == 0) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = quitType;
  SDL_PushEvent(&event);
}

}  // namespace PAL

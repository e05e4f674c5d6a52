#include "pal/Internal_SdlVideo.h"

#include <SDL.h>

#include <cerrno>
#include <string>

#include "pal/PAL_System.h"

namespace PAL {

namespace {

std::string SdlPendingError() {
  const char* text = SDL_GetError();
  return text ? std::string(text) : std::string();
}

}  // namespace

SdlVideoLease::SdlVideoLease() {
  // The last window closing (or SIGINT/SIGTERM) must come to the pump as a
  // close request, not as a quit the engine never asked for.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  // Without the poll sentinel a quit posted while the pump runs (a close
  // that was not cancelled) is taken by the same pump, as on Windows.
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  valid_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  // Failed platform checks report SDL's own error text from now on.
  if (valid_) SetPendingErrorSource(&SdlPendingError);
}

SdlVideoLease::~SdlVideoLease() {
  if (valid_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

unsigned int GetQuitEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type == static_cast<Uint32>(-1) ? 0u : type;
}

}  // namespace PAL

/*
 * Creates, binds and destroys one OpenGL context for a window through SDL. Each checked SDL call
 * runs between CallSite, which records the call and clears SDL's error, and CheckWin32Call, which
 * receives whether it failed. A context that could not be created stays null, and MakeCurrent then
 * returns false.
 */
#include "renderer/Renderer_RenderingContext.h"

#include <SDL.h>

#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Extensions.h"

namespace Renderer {

namespace {

constexpr const char* kFile = "Renderer_AdapterInformation";

// Every checked context call starts from a clean SDL error, so a failure
// reports its own text.
void CallSite(const char* function, const char* enclosing, int line) {
  PAL::SetWin32CallSite(function, enclosing, line, kFile);
  SDL_ClearError();
}

}  // namespace

RenderingContext::RenderingContext(PAL::Window* window) : window_(window) {
  if (!window_ || !window_->GetHWND()) return;
  CallSite("SDL_GL_CreateContext", "Renderer::RenderingContext::RenderingContext", 897);
  context_ = SDL_GL_CreateContext(window_->GetHWND());
  PAL::CheckWin32Call(context_ == nullptr);
}

RenderingContext::~RenderingContext() {
  if (!context_) return;
  // SDL's record of the current window is used here, so the destructor never reaches through
  // window_.
  if (SDL_GL_GetCurrentContext() == context_) {
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    CallSite("SDL_GL_MakeCurrent", "Renderer::RenderingContext::~RenderingContext", 904);
    PAL::CheckWin32Call(SDL_GL_MakeCurrent(current, nullptr) != 0);
  }
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  context_ = nullptr;
}

// Null rebinds to the window already held. A new window is kept in window_ even when binding to it
// fails.
bool RenderingContext::MakeCurrent(PAL::Window* newWindow) {
  if (!context_) return false;
  if (newWindow) {
    if (window_ && window_->GetHWND() && SDL_GL_GetCurrentContext() == context_) {
      CallSite("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", 935);
      PAL::CheckWin32Call(SDL_GL_MakeCurrent(window_->GetHWND(), nullptr) != 0);
    }
    window_ = newWindow;
  }
  if (!window_ || !window_->GetHWND()) return false;
  CallSite("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", 942);
  const bool failed = SDL_GL_MakeCurrent(window_->GetHWND(), static_cast<SDL_GLContext>(context_)) != 0;
  PAL::CheckWin32Call(failed);
  if (failed) return false;
  // Entry points are looked up only once a context is current, because on Windows they can depend
  // on it.
  LoadExtensionEntryPoints();
  return true;
}

}  // namespace Renderer

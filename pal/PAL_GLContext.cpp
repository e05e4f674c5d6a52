/*
 * Creates, binds and releases OpenGL contexts through SDL and answers questions about the current
 * one. Creation and deletion go through the window sharing park first, so a context may outlive
 * its owner and be handed out again. Calls that report failure clear SDL's error text before they
 * start.
 */
#include "pal/PAL_GLContext.h"

#include <SDL.h>

#include "pal/Internal_SharedWindow.h"
#include "pal/PAL_Window.h"

namespace PAL {

GLContextHandle CreateGLContext(const Window& window) {
  if (!window.GetHWND()) return nullptr;
  SDL_ClearError();
  if (void* parked = TakeParkedContext(window.GetHWND())) return parked;
  SDL_GLContext context = SDL_GL_CreateContext(window.GetHWND());
  // ParkContext can only find the window of a context that was noted here; a parked one was noted
  // when it was first made.
  if (context) NoteContextWindow(context, window.GetHWND());
  return context;
}

void DeleteGLContext(GLContextHandle context) {
  // A true answer from ParkContext means the context stays alive with its window, so it must not
  // be deleted.
  if (context && !ParkContext(context)) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool IsGLContextCurrent(GLContextHandle context) { return context && SDL_GL_GetCurrentContext() == context; }

bool HasCurrentGLContext() { return SDL_GL_GetCurrentContext() != nullptr; }

bool MakeGLContextCurrent(const Window& window, GLContextHandle context) {
  SDL_ClearError();
  return SDL_GL_MakeCurrent(window.GetHWND(), static_cast<SDL_GLContext>(context)) == 0;
}

bool ReleaseCurrentGLContext() {
  SDL_Window* current = SDL_GL_GetCurrentWindow();
  SDL_ClearError();
  return SDL_GL_MakeCurrent(current, nullptr) == 0;
}

bool ReleaseGLContext(const Window& window) {
  SDL_ClearError();
  return SDL_GL_MakeCurrent(window.GetHWND(), nullptr) == 0;
}

void* GetGLProcAddress(const char* name) { return name ? SDL_GL_GetProcAddress(name) : nullptr; }

bool IsGLExtensionSupported(const char* name) {
  return name && SDL_GL_GetCurrentContext() != nullptr && SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

bool SetGLSwapInterval(int interval) {
  SDL_ClearError();
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void GetGLDrawableSize(const Window& window, int& width, int& height) {
  int x = 0;
  int y = 0;
  // The origin is measured along with the size and dropped here.
  window.GetGrantedArea(x, y, width, height);
}

void SwapGLBuffers(const Window& window) {
  if (window.GetHWND()) SDL_GL_SwapWindow(window.GetHWND());
}

}  // namespace PAL

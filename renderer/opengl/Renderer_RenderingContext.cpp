/*
 * Creates an OpenGL context for a window, binds it there or to another window, and unbinds and
 * deletes it at the end. Binding also refills the extension table. The window is borrowed and not
 * deleted here, so it must outlive its use by MakeCurrent.
 */
#include "renderer/opengl/Renderer_RenderingContext.h"

#include "pal/PAL_GLContext.h"
#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

constexpr const char* kFile = "Renderer_AdapterInformation";

void CallSite(const char* function, const char* enclosing, int line) {
  PAL::SetWin32CallSite(function, enclosing, line, kFile);
}

}  // namespace

// A null or invalid window leaves context_ null; IsValid then reports false and MakeCurrent
// refuses.
RenderingContext::RenderingContext(PAL::Window* window) : window_(window) {
  if (!window_ || !window_->IsValid()) return;
  CallSite("SDL_GL_CreateContext", "Renderer::RenderingContext::RenderingContext", 897);
  context_ = PAL::CreateGLContext(*window_);
  PAL::CheckWin32Call(context_ == nullptr);
}

RenderingContext::~RenderingContext() {
  if (!context_) return;
  // The release acts on whatever context is current, so it runs only when that is this one;
  // another context stays bound.
  if (PAL::IsGLContextCurrent(context_)) {
    CallSite("SDL_GL_MakeCurrent", "Renderer::RenderingContext::~RenderingContext", 904);
    PAL::CheckWin32Call(!PAL::ReleaseCurrentGLContext());
  }
  PAL::DeleteGLContext(context_);
  context_ = nullptr;
}

bool RenderingContext::IsCurrent() const { return PAL::IsGLContextCurrent(context_); }

bool RenderingContext::MakeCurrent(PAL::Window* newWindow) {
  if (!context_) return false;
  if (newWindow) {
    // The old binding is released through the old window, so this must come before window_ is
    // replaced.
    if (window_ && window_->IsValid() && PAL::IsGLContextCurrent(context_)) {
      CallSite("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", 935);
      PAL::CheckWin32Call(!PAL::ReleaseGLContext(*window_));
    }
    window_ = newWindow;
  }
  if (!window_ || !window_->IsValid()) return false;
  CallSite("SDL_GL_MakeCurrent", "Renderer::RenderingContext::MakeCurrent", 942);
  // The check takes true for failure, hence the negation.
  const bool failed = !PAL::MakeGLContextCurrent(*window_, context_);
  PAL::CheckWin32Call(failed);
  if (failed) return false;
  LoadExtensionEntryPoints();
  return true;
}

}  // namespace Renderer

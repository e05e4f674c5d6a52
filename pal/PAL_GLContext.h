#pragma once
// OpenGL contexts on PAL windows, the entry points of the current context
// and its swap interval. The renderer owns its context (RAII) and keeps its
// own failure call sites; these calls only reach the platform. Each call
// that can fail starts from a clean platform error, so a failure check made
// right after it reports that call's own text.

namespace PAL {

class Window;

// An opaque context handle; null is no context.
using GLContextHandle = void*;

// A context for the window's drawable, not made current by itself (null on
// failure). With window sharing on, the context a window's last owner
// deleted is handed out again, as it was left.
GLContextHandle CreateGLContext(const Window& window);
// With window sharing on, parks the context with its window instead.
void DeleteGLContext(GLContextHandle context);
bool IsGLContextCurrent(GLContextHandle context);
// Whether some context is current on this thread.
bool HasCurrentGLContext();
// Binds the context to the window's drawable; false on failure.
bool MakeGLContextCurrent(const Window& window, GLContextHandle context);
// Unbinds whatever context is current (on the window it is current on).
bool ReleaseCurrentGLContext();
// Unbinds the current context from this window's drawable.
bool ReleaseGLContext(const Window& window);

// The address of a GL entry point of the current driver, or null.
void* GetGLProcAddress(const char* name);
// Whether the current context offers the extension (false without one).
bool IsGLExtensionSupported(const char* name);
// 0 off, 1 wait for the vertical blank; false when the driver refuses.
bool SetGLSwapInterval(int interval);
// The window's drawable in pixels as the window system granted it (0, 0
// without a window): desktop fullscreen makes it the display's size only
// where the request was carried out.
void GetGLDrawableSize(const Window& window, int& width, int& height);
// Shows the back buffer of the window's drawable.
void SwapGLBuffers(const Window& window);

}  // namespace PAL

#include "pal/PAL_Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <map>
#include <vector>

#include "pal/Internal_SdlVideo.h"
#include "pal/Internal_SharedWindow.h"
#include "pal/Internal_WindowArea.h"
#include "pal/Internal_WindowManager.h"
#include "pal/PAL_OutsideFile.h"
#include "pal/PAL_System.h"

namespace PAL {

namespace {

// Live windows in creation order; the first is the application's.
std::vector<Window*>& LiveWindows() {
  static std::vector<Window*> windows;
  return windows;
}

constexpr const char* kWindowDataKey = "hvx.window";
// An icon is a small picture; anything near this is no icon.
constexpr std::uint64_t kMaxIconFileBytes = std::uint64_t{16} << 20;

void RequestSurface(const SurfaceRequest& request, bool multisample) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? request.multisampleSamples : 0);
}

bool SameSurface(const SurfaceRequest& a, const SurfaceRequest& b) {
  return a.depthBits == b.depthBits && a.stencilBits == b.stencilBits &&
         a.multisampleSamples == b.multisampleSamples;
}

// Window sharing. Never destroyed: what is parked at the end stays with
// SDL's video, which the process keeps to its end as well.
struct SharedWindows {
  bool on = false;
  SDL_Window* parked = nullptr;
  std::unique_ptr<SdlVideoLease> parkedVideo;
  SurfaceRequest parkedRequest;
  bool parkedMultisample = false;
  std::map<void*, SDL_Window*> contextWindows;  // contexts made while sharing
  std::map<SDL_Window*, void*> parkedContexts;
};

SharedWindows& Shared() {
  static SharedWindows* const shared = new SharedWindows();
  return *shared;
}

// The window is going for good: so do the contexts parked on it, and those
// still in use are deleted, not parked, when their owners let them go.
void ForgetWindowContexts(SDL_Window* window) {
  SharedWindows& shared = Shared();
  const auto parked = shared.parkedContexts.find(window);
  if (parked != shared.parkedContexts.end()) {
    shared.contextWindows.erase(parked->second);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(parked->second));
    shared.parkedContexts.erase(parked);
  }
  for (auto it = shared.contextWindows.begin(); it != shared.contextWindows.end();) {
    it = it->second == window ? shared.contextWindows.erase(it) : std::next(it);
  }
}

int DropWindowEvents(void* windowId, SDL_Event* event) {
  return event->type == SDL_WINDOWEVENT && event->window.windowID == *static_cast<Uint32*>(windowId) ? 0 : 1;
}

}  // namespace

void* TakeParkedContext(SDL_Window* window) {
  SharedWindows& shared = Shared();
  const auto found = shared.parkedContexts.find(window);
  if (found == shared.parkedContexts.end()) return nullptr;
  void* context = found->second;
  shared.parkedContexts.erase(found);
  return context;
}

void NoteContextWindow(void* context, SDL_Window* window) {
  SharedWindows& shared = Shared();
  if (shared.on) shared.contextWindows[context] = window;
}

bool ParkContext(void* context) {
  SharedWindows& shared = Shared();
  const auto found = shared.contextWindows.find(context);
  if (!shared.on || found == shared.contextWindows.end()) {
    if (found != shared.contextWindows.end()) shared.contextWindows.erase(found);
    return false;
  }
  void*& slot = shared.parkedContexts[found->second];
  if (slot && slot != context) {
    // One context kept per window: the older one goes.
    shared.contextWindows.erase(slot);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(slot));
  }
  slot = context;
  return true;
}

void SetWindowSharing(bool on) { Shared().on = on; }

bool IsWindowSharing() { return Shared().on; }

Window::Window(int width, int height, const SurfaceRequest& request)
    : video_(std::make_unique<SdlVideoLease>()), request_(request) {
  if (!video_->IsValid()) return;

  // Centre in the area a maximized window would get; a window as large as
  // that area or larger goes to its top-left corner.
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int x = usable.x;
  int y = usable.y;
  if (usable.w > width && usable.h > height) {
    x += (usable.w - width) / 2;
    y += (usable.h - height) / 2;
  }

  if (TakeParkedWindow(width, height, x, y)) {
    SDL_SetWindowData(window_, kWindowDataKey, this);
    LiveWindows().push_back(this);
    return;
  }

  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  const bool wantMultisample = request.multisampleSamples > 0;
  RequestSurface(request, wantMultisample);
  window_ = SDL_CreateWindow("", x, y, width, height, flags);
  if (!window_ && wantMultisample) {
    // No visual with a multisample buffer: draw without one.
    RequestSurface(request, false);
    window_ = SDL_CreateWindow("", x, y, width, height, flags);
  } else {
    multisampleGranted_ = window_ != nullptr && wantMultisample;
  }
  if (!window_) return;
  SDL_SetWindowData(window_, kWindowDataKey, this);
  LiveWindows().push_back(this);
}

Window::~Window() { Destory(); }

bool Window::TakeParkedWindow(int width, int height, int x, int y) {
  SharedWindows& shared = Shared();
  if (!shared.on || !shared.parked || !SameSurface(shared.parkedRequest, request_)) return false;
  window_ = shared.parked;
  multisampleGranted_ = shared.parkedMultisample;
  shared.parked = nullptr;
  shared.parkedVideo.reset();  // this window holds video itself
  RequestSurface(request_, multisampleGranted_);  // for a context made anew on it
  // As SDL_CreateWindow leaves a new one: hidden (it was parked so),
  // decorated, resizable, not on top, untitled.
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowResizable(window_, SDL_TRUE);
  SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
  SDL_SetWindowTitle(window_, "");
  SDL_SetWindowSize(window_, width, height);
  SDL_SetWindowPosition(window_, x, y);
  // What the moves above reported belongs to no one yet.
  SDL_PumpEvents();
  Uint32 id = SDL_GetWindowID(window_);
  SDL_FilterEvents(&DropWindowEvents, &id);
  return true;
}

bool Window::ParkWindow() {
  SharedWindows& shared = Shared();
  if (!shared.on || !shareable_ || !video_ || shared.parked) return false;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  SDL_HideWindow(window_);
  shared.parked = window_;
  shared.parkedVideo = std::move(video_);
  shared.parkedRequest = request_;
  shared.parkedMultisample = multisampleGranted_;
  return true;
}

// ---- VideoKeeper ----------------------------------------------------------------

VideoKeeper::VideoKeeper() : video_(std::make_unique<SdlVideoLease>()) {
  if (!video_->IsValid()) return;
  // SDL counts loads of the GL library: each OpenGL window adds one and
  // unloads the driver when the count falls to nought.
  glLoaded_ = SDL_GL_LoadLibrary(nullptr) == 0;
}

VideoKeeper::~VideoKeeper() {
  if (glLoaded_) SDL_GL_UnloadLibrary();
}

void DiscardPendingMessages() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void Window::Destory() {
  if (window_) {
    if (SDL_GL_GetCurrentWindow() == window_) {
      SetWin32CallSite("SDL_GL_MakeCurrent", "PAL::Window::Destory", 669, "PAL_Window");
      SDL_ClearError();
      CheckWin32Call(SDL_GL_MakeCurrent(window_, nullptr) != 0);
    }
    SDL_SetWindowData(window_, kWindowDataKey, nullptr);
    if (!ParkWindow()) {
      ForgetWindowContexts(window_);
      SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    areaKnown_ = false;
    auto& windows = LiveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  }
  pixelFormat_ = 0;
}

void Window::SetTitle(const char* title) {
  title_ = title ? title : "";
  if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void Window::SetIcon(const char* file) {
  iconFile_ = file ? file : "";
  if (!window_ || iconFile_.empty()) return;
  const std::string path = ResolvePath(iconFile_);
  std::vector<std::uint8_t> bytes;
  if (!ReadOutsideFile(path, kMaxIconFileBytes, bytes) || bytes.empty()) return;
  SDL_Surface* icon = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

void Window::Show(bool visible) {
  visible_ = visible;
  areaKnown_ = false;
  if (!window_) return;
  if (visible) {
    SDL_ShowWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

void Window::SetTopMost(bool topMost) {
  topMost_ = topMost;
  if (window_) SDL_SetWindowAlwaysOnTop(window_, topMost ? SDL_TRUE : SDL_FALSE);
}

void Window::SetDecorated(bool decorated) {
  decorated_ = decorated;
  UpdateStyle();
}

void Window::SetSizable(bool sizable) {
  sizable_ = sizable;
  UpdateStyle();
}

void Window::SetMaximizeBox(bool enabled) {
  maximizeBox_ = enabled;
  UpdateStyle();
}

void Window::SetMinimizeBox(bool enabled) {
  minimizeBox_ = enabled;
  UpdateStyle();
}

void Window::SetCaption(bool caption) {
  caption_ = caption;
  UpdateStyle();
}

// SDL sizes are client sizes already, so changing the frame keeps the
// client area as it was without further work.
void Window::UpdateStyle() {
  if (!window_) return;
  SDL_SetWindowBordered(window_, (decorated_ && caption_) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(window_, (decorated_ && sizable_) ? SDL_TRUE : SDL_FALSE);
}

void Window::SetClientSize(int width, int height) {
  areaKnown_ = false;
  if (window_) SDL_SetWindowSize(window_, width, height);
}

void Window::GetClientSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
}

// The position is the client area's, as GetPosition reports it. A window
// manager that publishes no frame sizes (twm) takes a requested position as
// its frame's and puts the client area a title bar lower: the move is then
// made again, short by what it missed. A window already where it is asked
// to be is not moved at all, since such a manager would still shift it.
void Window::SetPosition(int x, int y) {
  areaKnown_ = false;
  if (!window_) return;
  const bool placedByManager =
      visible_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN)) == 0;
  int beforeX = 0, beforeY = 0;
  if (!placedByManager || !MeasureClientOrigin(window_, beforeX, beforeY)) {
    SDL_SetWindowPosition(window_, x, y);
    return;
  }
  if (beforeX == x && beforeY == y) return;
  // SDL waits a moment for the manager to carry the move out.
  SDL_SetWindowPosition(window_, x, y);
  int landedX = 0, landedY = 0;
  if (!MeasureClientOrigin(window_, landedX, landedY)) return;
  const bool moved = landedX != beforeX || landedY != beforeY;
  if (moved && (landedX != x || landedY != y)) SDL_SetWindowPosition(window_, x - (landedX - x), y - (landedY - y));
}

bool Window::GetGrantedArea(int& x, int& y, int& width, int& height) const {
  if (!window_) {
    x = y = width = height = 0;
    return false;
  }
  if (!areaKnown_) {
    areaKnown_ = MeasureWindowArea(window_, areaX_, areaY_, areaWidth_, areaHeight_);
  }
  x = areaX_;
  y = areaY_;
  width = areaWidth_;
  height = areaHeight_;
  return true;
}

void Window::ForgetGrantedAreas() {
  for (Window* window : LiveWindows()) window->ForgetGrantedArea();
}

void Window::GetPosition(int& x, int& y) const {
  x = y = 0;
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

void Window::RequestClose() {
  bool cancel = false;
  if (onClose_) onClose_(this, &cancel);
  if (!cancel) PostQuit();
}

Window* Window::FromWindowId(unsigned int id) {
  SDL_Window* window = SDL_GetWindowFromID(id);
  if (!window) return nullptr;
  return static_cast<Window*>(SDL_GetWindowData(window, kWindowDataKey));
}

Window* Window::GetMainWindow() {
  auto& windows = LiveWindows();
  return windows.empty() ? nullptr : windows.front();
}

}  // namespace PAL

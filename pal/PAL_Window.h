#pragma once
// A top-level window for OpenGL drawing on SDL2. It is created hidden and
// centred in the usable area of the first display; the GL surface request
// (depth, stencil, multisampling) is fixed when the window is made, because
// X11 picks the visual at that moment.

#include <memory>
#include <string>

struct SDL_Window;

namespace PAL {

class SdlVideoLease;

// What the window's GL drawable must offer. Colour is always 8/8/8 without
// alpha, double-buffered; no profile is requested, which gives a
// compatibility context.
struct SurfaceRequest {
  int depthBits = 24;
  int stencilBits = 8;
  int multisampleSamples = 0;  // 0: no multisample buffer
};

class Window {
public:
  // The handler may set *cancel to keep the window open and the program
  // running.
  using CloseHandler = void (*)(Window* window, bool* cancel);

  Window(int width, int height, const SurfaceRequest& request = SurfaceRequest());
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Unbinds a GL context still current on this window and destroys it. The
  // window's operations do nothing afterwards.
  void Destory();

  bool IsValid() const { return window_ != nullptr; }

  void SetTitle(const char* title);
  const char* GetTitle() const { return title_.c_str(); }
  // Loads the icon through the path resolver; a file that cannot be read
  // keeps the current icon.
  void SetIcon(const char* file);
  const char* GetIconFile() const { return iconFile_.c_str(); }

  void Show(bool visible);
  bool IsVisible() const { return visible_; }
  void SetTopMost(bool topMost);
  bool IsTopMost() const { return topMost_; }
  void SetDecorated(bool decorated);
  bool IsDecorated() const { return decorated_; }
  void SetSizable(bool sizable);
  bool IsSizable() const { return sizable_; }
  // Kept for callers; SDL offers no separate minimize/maximize boxes.
  void SetMaximizeBox(bool enabled);
  void SetMinimizeBox(bool enabled);
  void SetCaption(bool caption);

  void SetClientSize(int width, int height);
  void GetClientSize(int& width, int& height) const;
  void SetPosition(int x, int y);
  void GetPosition(int& x, int& y) const;

  // The client area the window system granted: origin in desktop pixels,
  // size in drawable pixels. SDL's own sizes follow what was asked for,
  // which a desktop without a window manager never carries out, so drawing
  // and pointer mapping fit into this instead. Measured at most once per
  // pump pass, and again after a size or fullscreen change made here.
  bool GetGrantedArea(int& x, int& y, int& width, int& height) const;
  // The next GetGrantedArea measures again.
  void ForgetGrantedArea() { areaKnown_ = false; }
  // For every live window (the pump calls it once per pass).
  static void ForgetGrantedAreas();

  void SetOnClose(CloseHandler handler) { onClose_ = handler; }
  CloseHandler GetOnClose() const { return onClose_; }

  // The drawable's format is chosen at creation; the index is only kept.
  void SetPixelFormat(int index) { pixelFormat_ = index; }
  int GetPixelFormat() const { return pixelFormat_; }
  const SurfaceRequest& GetSurfaceRequest() const { return request_; }
  // Whether the multisample buffer asked for was granted (it is dropped
  // when no visual offers one).
  bool HasMultisampleBuffer() const { return multisampleGranted_; }
  // A window that went fullscreen is destroyed at the end, never handed on
  // under window sharing: what the switch left is the window system's.
  void KeepOutOfSharing() { shareable_ = false; }

  SDL_Window* GetHWND() const { return window_; }
  SDL_Window* GetHDC() const { return window_; }

  // Called by the message pump for a close request on this window: runs the
  // handler and posts the quit unless it cancels.
  void RequestClose();
  // The PAL window of an SDL window id, or null.
  static Window* FromWindowId(unsigned int id);
  // The first live window (the application's), or null.
  static Window* GetMainWindow();

private:
  void UpdateStyle();
  // Takes the parked window when it was made for the same surface: placed,
  // sized and styled as a new window; false when there is none to take.
  bool TakeParkedWindow(int width, int height, int x, int y);
  // Hides the window and parks it for the next one; false when it is not
  // to be kept (sharing off, fullscreen once, one parked already).
  bool ParkWindow();

  std::unique_ptr<SdlVideoLease> video_;
  SDL_Window* window_ = nullptr;
  std::string title_;
  std::string iconFile_;
  bool minimizeBox_ = true;
  bool maximizeBox_ = true;
  bool caption_ = true;
  bool decorated_ = true;
  bool visible_ = false;
  bool sizable_ = true;
  bool topMost_ = false;
  CloseHandler onClose_ = nullptr;
  int pixelFormat_ = 0;
  SurfaceRequest request_;
  bool multisampleGranted_ = false;
  bool shareable_ = true;
  mutable bool areaKnown_ = false;
  mutable int areaX_ = 0;
  mutable int areaY_ = 0;
  mutable int areaWidth_ = 0;
  mutable int areaHeight_ = 0;
};

// Keeps SDL's video subsystem, the display connection and the loaded GL
// driver while it lives. Programs that make and destroy windows one after
// another (a test process's games) then share them, instead of each window
// connecting, loading the driver and probing its extensions anew; every
// window still gets its own drawable and its own context.
class VideoKeeper {
public:
  VideoKeeper();
  ~VideoKeeper();
  VideoKeeper(const VideoKeeper&) = delete;
  VideoKeeper& operator=(const VideoKeeper&) = delete;

  // False without a display (nothing is kept then).
  bool IsValid() const { return glLoaded_; }

private:
  std::unique_ptr<SdlVideoLease> video_;
  bool glLoaded_ = false;
};

// Test processes make and destroy one game's window after another; with
// sharing on, a window that goes is parked hidden with its GL context, and
// the next window asking for the same surface takes both instead of making
// its own (the window placed, sized and styled as a new one, its events
// dropped). The renderer puts the context's state back itself. A window
// that went fullscreen is never kept. Off by default; while it is off,
// windows are made and destroyed as usual and what is parked waits.
void SetWindowSharing(bool on);
bool IsWindowSharing();

// Drops every event still waiting, the quit request included. Closing the
// last window used to take the queue along with the video subsystem; where
// a VideoKeeper holds it open, whatever one window left would otherwise
// reach the next window's pump.
void DiscardPendingMessages();

// Drains every waiting event: a close request goes to its window's close
// handler, wheel turns to the wheel listeners. Returns false once it takes
// the quit request (posted by PostQuit or by a close that was not
// cancelled), true when the queue is empty.
bool ProcessMessages();
void PostQuit();

}  // namespace PAL

#pragma once
// A window manager on a test's own X server (OwnXServer): twm, an old
// reparenting manager that puts a title bar above each window, publishes no
// frame sizes and offers no EWMH fullscreen. What the game does on such a
// desktop is seen only with one running. The manager ends with the object.
//
// Include after the engine's headers: Xlib defines macros (None, Bool, ...)
// that the engine's own names use.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"
#include "tests/common/LongWaitSupport.h"
#include "tests/common/OwnXServerSupport.h"
#include "tests/common/SpawnSupport.h"
#include "tests/common/WindowSettleSupport.h"

namespace HalvexTest {

class OwnWindowManager {
public:
  // Starts `program` on the display and waits until it holds the root
  // window's substructure redirection, which a manager takes first, or has
  // ended (not installed, or it failed): however long its start takes on a
  // busy machine, looked at again a moment apart, for as many looks as it
  // needs.
  explicit OwnWindowManager(const std::string& displayName, const char* program = "twm") {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return;
    SpawnRequest request;
    request.program = program;
    request.searchPath = true;
    // The C locale: the fonts it draws with are then asked for Latin-1
    // alone, with no warning for each script the installed fonts lack.
    request.environment = {"DISPLAY=" + displayName, "LC_ALL=C"};
    request.quietOutput = true;
    pid_ = Spawn(request);
    const LongWaitNote note(program + std::string(" (pid ") + std::to_string(pid_) +
                            ") to take the root window's substructure redirection");
    while (!running_ && !Ended()) {
      XWindowAttributes attributes{};
      running_ = XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) &&
                 (attributes.all_event_masks & SubstructureRedirectMask) != 0;
      if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);
  }
  ~OwnWindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const LongWaitNote note("the window manager (pid " + std::to_string(pid_) + ") to end after SIGTERM");
      waitpid(pid_, nullptr, 0);
    }
  }
  OwnWindowManager(const OwnWindowManager&) = delete;
  OwnWindowManager& operator=(const OwnWindowManager&) = delete;

  bool Running() const { return running_; }

  // Whether the manager has ended (it is reaped then). A wait for what the
  // manager does asks this between its looks, so that it ends with the
  // manager.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

private:
  pid_t pid_ = -1;
  bool running_ = false;
};

// Whether a window of the display has been taken in by a reparenting
// manager: its parent is no longer the root.
inline bool IsReparented(Display* display, ::Window window) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return parent != 0 && parent != root;
}

// The top-left of the window's client area on the root, as the server has it.
inline bool ClientOrigin(Display* display, ::Window window, int& x, int& y) {
  ::Window child = 0;
  return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

// A window of width x height on a test's own X server, on a desktop with
// twm (the parameter true) or without a manager, shown and taken in by the
// manager where there is one. SDL opens its video on that server, so a
// process whose video is open on another display already skips: such a
// suite keeps a process of its own under ctest.
class ManagedDesktopTest : public ::testing::TestWithParam<bool> {
protected:
  ManagedDesktopTest(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    HALVEX_REQUIRE_DISPLAY(!server_.Name().empty(), "needs Xvfb");
    if (GetParam()) {
      manager_ = std::make_unique<OwnWindowManager>(server_.Name());
      if (!manager_->Running()) {
        if (DisplayRequired()) FAIL() << "needs twm under CI (scripts/deps.sh installs it)";
        GTEST_SKIP() << "twm is not installed";
      }
    }
    // SDL opens the display named here when the window starts its video.
    if (const char* display = getenv("DISPLAY")) previousDisplay_ = display;
    displaySwitched_ = true;
    setenv("DISPLAY", server_.Name().c_str(), 1);
    window_ = std::make_unique<PAL::Window>(width_, height_);
    HALVEX_REQUIRE_DISPLAY(window_->IsValid(), "no window");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_->GetHWND(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        DisplayString(info.info.x11.display) != server_.Name()) {
      GTEST_SKIP() << "SDL's video is open on another display in this process";
    }
    display_ = info.info.x11.display;
    handle_ = info.info.x11.window;
    window_->SetTitle("managed");
    window_->Show(true);
    // The manager takes the window in on its own time: looked at again a
    // moment apart until it has, or has ended.
    const LongWaitNote note("twm to take the window in (to reparent it into its frame)");
    while (manager_ && !IsReparented(display_, handle_) && !manager_->Ended()) {
      PAL::ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(manager_ && manager_->Ended()) << "twm ended before it took the window in";
    ASSERT_EQ(IsReparented(display_, handle_), GetParam());
    Settle();
  }
  void TearDown() override {
    window_.reset();
    if (displaySwitched_) {
      if (previousDisplay_.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
      }
    }
  }
  // Lets whatever the manager still does to the window arrive: until a
  // round trip through the manager (where there is one), then one on SDL's
  // connection and SDL's pump, change nothing the server or SDL says.
  void Settle() {
    SettleWindow(window_->GetHWND(), [this] {
      if (manager_ && !managerGone_ && !ThroughTheManager()) {
        managerGone_ = true;
        ADD_FAILURE() << "twm ended while the window settled";
      }
      XSync(display_, False);
      PAL::ProcessMessages();
    });
  }

  // The child of the root that holds the window: the manager's frame, or
  // the window itself on a desktop without one.
  ::Window TopLevel() const {
    ::Window at = handle_;
    for (;;) {
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, at, &root, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      if (parent == 0 || parent == root) return at;
      at = parent;
    }
  }
  // Whether the window is stacked below every other child of the root.
  bool Lowest(::Window top) const {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
    const bool lowest = count > 0 && children[0] == top;
    if (children) XFree(children);
    return lowest;
  }
  // A round trip through the manager. The restacking of a window is
  // handed to the manager like its moves and sizes, and the manager carries
  // them out in the order they came: once a restacking asked after all
  // else shows on the server, all that was asked before it has been
  // carried out. False when the manager ended first.
  bool ThroughTheManager() {
    const ::Window top = TopLevel();
    const bool lowest = Lowest(top);
    if (lowest) {
      XRaiseWindow(display_, handle_);
    } else {
      XLowerWindow(display_, handle_);
    }
    XFlush(display_);
    const LongWaitNote note("twm to carry out a restacking of the window (a round trip through the manager)");
    while (Lowest(top) == lowest && TopLevel() == top) {
      if (manager_->Ended()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  const int width_;
  const int height_;
  OwnXServer server_;
  std::unique_ptr<OwnWindowManager> manager_;
  std::string previousDisplay_;
  bool displaySwitched_ = false;
  std::unique_ptr<PAL::Window> window_;
  Display* display_ = nullptr;
  ::Window handle_ = 0;
  bool managerGone_ = false;
};

// The two desktops' names in a parameterized suite.
inline std::string DesktopName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Twm" : "NoManager"; }

}  // namespace HalvexTest

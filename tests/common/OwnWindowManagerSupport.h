#pragma once
// A window manager on a test's own X server (OwnXServer): twm, an old
// reparenting manager that puts a title bar above each window, publishes no
// frame sizes and offers no EWMH fullscreen. What the game does on such a
// desktop is seen only with one running. The manager ends with the object.
//
// Include after the engine's headers: Xlib defines macros (None, Bool, ...)
// that the engine's own names use.

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/common/SpawnSupport.h"

namespace HalvexTest {

class OwnWindowManager {
public:
  // Starts `program` on the display and waits until it holds the root
  // window's substructure redirection, which a manager takes first.
  explicit OwnWindowManager(const std::string& displayName, const char* program = "twm") {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return;
    SpawnRequest request;
    request.program = program;
    request.searchPath = true;
    request.environment = {"DISPLAY=" + displayName};
    request.quietOutput = true;
    pid_ = Spawn(request);
    // Turns, not a time limit: a manager that never starts is reported as
    // missing, not waited on without end.
    for (int turn = 0; pid_ > 0 && turn < 1500 && !running_; ++turn) {
      XWindowAttributes attributes{};
      running_ = XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) &&
                 (attributes.all_event_masks & SubstructureRedirectMask) != 0;
      if (!running_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;  // not installed, or it failed
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    XCloseDisplay(display);
  }
  ~OwnWindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  OwnWindowManager(const OwnWindowManager&) = delete;
  OwnWindowManager& operator=(const OwnWindowManager&) = delete;

  bool Running() const { return running_; }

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

}  // namespace HalvexTest

// The game as a new player meets it: the real program started in a folder
// without options.txt on an X server of its own (an Xvfb the test starts,
// so no window manager and no other test's windows or pointer), seen through
// the server's own picture of the screen and driven by another client's
// absolute pointer warp and a click, as a remote desktop or xdotool would.
// Its first start asks for fullscreen, which nothing carries out here; the
// whole menu must still show in the window it has, and the pointer must
// land on the item under it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/common/OwnXServerSupport.h"
#include "tests/common/SpawnSupport.h"

// Last: Xlib's macros (None, Bool, ...) would clash with names in headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace FirstStartTest {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Rgb {
  int r, g, b;
};

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// A child process, ended when the test ends if it has not ended itself.
class Child {
public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // Whether the program has ended by now; its exit status is kept then.
  bool Ended() {
    if (exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  // The exit status, once the program has ended, however long that takes.
  int WaitForExit() {
    if (!exited_) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) continue;
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }

protected:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

// The program in a working folder of its own on the given display.
class Game : public Child {
public:
  Game(const fs::path& folder, const std::string& displayName) {
    HalvexTest::SpawnRequest request;
    request.program = HALVEX_BRENLOW_EXE;
    request.folder = folder.string();
    request.environment = {"DISPLAY=" + displayName, "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"};
    pid_ = HalvexTest::Spawn(request);
  }
};

// The top-level window named "brenlow", with its place and size as the
// server has them.
bool FindGameWindow(Display* display, ::Window& found, XWindowAttributes& attributes) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool ok = false;
  for (unsigned int i = 0; i < count && !ok; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      ok = std::string(name) == "brenlow" && XGetWindowAttributes(display, children[i], &attributes) &&
           attributes.map_state == IsViewable;
      if (ok) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return ok;
}

class Screen {
public:
  Screen(Display* display, int x, int y) {
    image_.reset(XGetImage(display, DefaultRootWindow(display), x, y, kWidth, kHeight, AllPlanes, ZPixmap));
  }
  bool Valid() const { return image_ != nullptr; }
  Rgb At(int x, int y) const {
    const unsigned long pixel = XGetPixel(image_.get(), x, y);
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }
  // Share of the row's pixels near the colour.
  double RowShare(int y, Rgb colour) const {
    int hits = 0;
    for (int x = 0; x < kWidth; ++x) hits += Near(At(x, y), colour, 12);
    return hits / static_cast<double>(kWidth);
  }
  int CountNear(int x0, int y0, int x1, int y1, Rgb colour) const {
    int hits = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) hits += Near(At(x, y), colour, 20);
    }
    return hits;
  }

private:
  std::unique_ptr<XImage, ImageDestroyer> image_;
};

// The menu's backdrop: a band across the top and the bottom of the picture,
// ball columns 440 pixels either side of the centre.
constexpr Rgb kBand{60, 80, 150};
bool ShowsTheWholeMenu(const Screen& screen) {
  return screen.RowShare(2, kBand) > 0.9 && screen.RowShare(kHeight - 3, kBand) > 0.9;
}

// The game draws its own arrow with its tip at the pointer, white inside a
// dark edge: where it stands, the game has taken the pointer's place and
// drawn a frame after it.
constexpr Rgb kWhite{255, 255, 255};
bool ShowsTheArrowAt(const Screen& screen, int x, int y) { return screen.CountNear(x, y, x + 20, y + 26, kWhite) > 40; }

// The marker ">" left of the chosen item, whose band's middle is `y`: the
// menu has chosen that item.
bool MarksTheItemAt(const Screen& screen, int y) { return screen.CountNear(430, y - 14, 452, y + 16, kWhite) > 8; }

TEST(FirstStart, WithoutAWindowManagerTheMenuFillsTheWindowAndAWarpAndClickChooseExit) {
  HalvexTest::OwnXServer server;
  std::unique_ptr<Display, DisplayCloser> display(server.Name().empty() ? nullptr
                                                                        : XOpenDisplay(server.Name().c_str()));
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display.get(), &event, &error, &major, &minor)) {
    if (std::getenv("CI")) FAIL() << "needs Xvfb with XTEST under CI";
    GTEST_SKIP() << "no Xvfb with XTEST";
  }
  char pattern[] = "/tmp/brenlow_first_start_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  ASSERT_FALSE(fs::exists(folder / "options.txt"));
  Display* d = display.get();

  {
    Game game(folder, server.Name());
    ASSERT_TRUE(game.Started());
    // The intro runs a few seconds first, and a loaded machine may stretch
    // them: the screen is looked at again, a moment apart, until the
    // menu's bands tell it is up and the drawn cursor has followed the
    // pointer off its corners, or until the program has ended.
    ::Window window = 0;
    XWindowAttributes attributes{};
    std::unique_ptr<Screen> screen;
    const int restX = 250, restY = 150;
    while (!screen) {
      ASSERT_FALSE(game.Ended()) << "the program ended before its menu showed, status " << game.WaitForExit();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!FindGameWindow(d, window, attributes)) continue;
      if (attributes.width != kWidth || attributes.height != kHeight) continue;
      // The drawn cursor follows the pointer (outside the window, to its
      // nearest edge): it rests left of the menu column, clear of the
      // corners and the sound icon.
      XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, attributes.x + restX, attributes.y + restY);
      XSync(d, False);
      auto seen = std::make_unique<Screen>(d, attributes.x, attributes.y);
      if (seen->Valid() && ShowsTheWholeMenu(*seen) && ShowsTheArrowAt(*seen, restX, restY)) screen = std::move(seen);
    }
    // No window manager resized it: the fullscreen asked for was not granted.
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);

    // Every corner holds the backdrop's bands, none is cut off or black.
    for (const auto& [x, y] : {std::pair{3, 3}, {kWidth - 4, 3}, {3, kHeight - 4}, {kWidth - 4, kHeight - 4}}) {
      const Rgb c = screen->At(x, y);
      EXPECT_TRUE(Near(c, kBand, 12)) << "corner " << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
    }
    // The sound icon stands 350 right of and 325 below the centre: its
    // light grey speaker is there.
    EXPECT_GT(screen->CountNear(512 + 350 - 16, 384 + 325 - 16, 512 + 350 + 16, 384 + 325 + 16, {230, 230, 230}), 20);

    // "Exit", the fifth item: its band is 50 pixels high, its middle 210
    // pixels below the centre. The pointer jumps there; once the menu
    // shows Exit chosen, the game has taken the pointer's new place, and
    // a click follows.
    const int exitY = 384 + 210;
    XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, attributes.x + 512, attributes.y + exitY);
    XSync(d, False);
    for (;;) {
      ASSERT_FALSE(game.Ended()) << "the program ended before Exit was chosen, status " << game.WaitForExit();
      const Screen now(d, attributes.x, attributes.y);
      if (now.Valid() && MarksTheItemAt(now, exitY)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    // A click the game missed leaves it running: ctest's timeout ends it.
    EXPECT_EQ(game.WaitForExit(), 0) << "Exit was not chosen";
  }
  // Leaving through Exit writes the options.
  EXPECT_TRUE(fs::exists(folder / "options.txt"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace FirstStartTest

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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "pal/PAL_LogicalView.h"
#include "tests/common/LongWaitSupport.h"
#include "tests/common/OwnXServerSupport.h"
#include "tests/common/SpawnSupport.h"
#include "tests/common/WaitBoundSupport.h"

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
  explicit Child(std::string name) : name_(std::move(name)) {}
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
      const HalvexTest::LongWaitNote note(name_ + " (pid " + std::to_string(pid_) + ") to end");
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) continue;
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }

protected:
  const std::string name_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

// The program in a working folder of its own on the given display. The
// waits for what it shows count its waits for a core as their own.
class Game : public Child {
public:
  Game(const fs::path& folder, const std::string& displayName) : Child("brenlow") {
    HalvexTest::SpawnRequest request;
    request.program = HALVEX_BRENLOW_EXE;
    request.folder = folder.string();
    request.environment = {"DISPLAY=" + displayName, "ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"};
    pid_ = HalvexTest::Spawn(request);
    if (pid_ > 0) HalvexTest::WatchProcess(pid_);
  }
  ~Game() {
    if (pid_ > 0) HalvexTest::ForgetProcess(pid_);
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

// The game's picture in a window of any size: the largest rectangle of
// its aspect that the window holds, centred (as the game fits it). Points
// of the picture to the window's pixels.
struct Picture {
  int left = 0, top = 0;
  double scale = 1.0;
  static Picture In(int windowWidth, int windowHeight) {
    const PAL::ViewRect view = PAL::FitLogicalView(kWidth, kHeight, windowWidth, windowHeight);
    // The view counts its rows from the bottom, the window from the top.
    return {view.x, windowHeight - view.y - view.height, view.width / static_cast<double>(kWidth)};
  }
  int X(int x) const { return left + static_cast<int>(x * scale); }
  int Y(int y) const { return top + static_cast<int>(y * scale); }
};

// The server's picture of a window's area (of as much of it as lies on the
// screen: the server hands out nothing beyond), in the window's pixels.
class Screen {
public:
  Screen(Display* display, const XWindowAttributes& window) {
    const int screen = DefaultScreen(display);
    const int x0 = std::max(window.x, 0), y0 = std::max(window.y, 0);
    const int x1 = std::min(window.x + window.width, DisplayWidth(display, screen));
    const int y1 = std::min(window.y + window.height, DisplayHeight(display, screen));
    if (x1 <= x0 || y1 <= y0) return;
    image_.reset(XGetImage(display, DefaultRootWindow(display), x0, y0, static_cast<unsigned>(x1 - x0),
                           static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap));
    left_ = x0 - window.x;
    top_ = y0 - window.y;
    width_ = x1 - x0;
    height_ = y1 - y0;
  }
  bool Valid() const { return image_ != nullptr; }
  bool OnScreen(int x, int y) const {
    return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_;
  }
  // A pixel off the screen is near no colour.
  Rgb At(int x, int y) const {
    if (!OnScreen(x, y)) return {-1000, -1000, -1000};
    const unsigned long pixel = XGetPixel(image_.get(), x - left_, y - top_);
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }
  // Share of the row's pixels from x0 up to x1 near the colour, of those
  // on the screen; none when none is.
  std::optional<double> RowShare(int y, int x0, int x1, Rgb colour) const {
    int hits = 0, seen = 0;
    for (int x = x0; x < x1; ++x) {
      if (!OnScreen(x, y)) continue;
      ++seen;
      hits += Near(At(x, y), colour, 12);
    }
    if (seen == 0) return std::nullopt;
    return hits / static_cast<double>(seen);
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
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// The menu's backdrop: a band across the top and the bottom of the picture,
// ball columns 440 pixels either side of the centre. Both show, as far as
// the screen shows the window: one of another size may reach past the
// screen's edge.
constexpr Rgb kBand{60, 80, 150};
bool ShowsTheWholeMenu(const Screen& screen, const Picture& picture) {
  const int x0 = picture.X(0), x1 = picture.X(kWidth);
  const std::optional<double> top = screen.RowShare(picture.Y(2), x0, x1, kBand);
  const std::optional<double> bottom = screen.RowShare(picture.Y(kHeight - 3), x0, x1, kBand);
  return (top || bottom) && top.value_or(1.0) > 0.9 && bottom.value_or(1.0) > 0.9;
}

// The game draws its own arrow with its tip at the pointer, white inside a
// dark edge: where it stands, the game has taken the pointer's place and
// drawn a frame after it.
constexpr Rgb kWhite{255, 255, 255};
bool ShowsTheArrowAt(const Screen& screen, const Picture& picture, int x, int y) {
  return screen.CountNear(picture.X(x), picture.Y(y), picture.X(x + 20), picture.Y(y + 26), kWhite) >
         40 * picture.scale * picture.scale;
}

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
    // pointer off its corners, or until the program has ended. That is
    // seen in a window of any size, so that one of the wrong size fails
    // below, as such.
    ::Window window = 0;
    XWindowAttributes attributes{};
    std::unique_ptr<Screen> screen;
    const int restX = 250, restY = 150;
    {
      const HalvexTest::LongWaitNote note("brenlow's whole menu, with its arrow at the pointer, in its window");
      while (!screen) {
        ASSERT_FALSE(game.Ended()) << "the program ended before its menu showed, status " << game.WaitForExit();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!FindGameWindow(d, window, attributes)) continue;
        const Picture picture = Picture::In(attributes.width, attributes.height);
        // The drawn cursor follows the pointer (outside the window, to its
        // nearest edge): it rests left of the menu column, clear of the
        // corners and the sound icon.
        XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, attributes.x + picture.X(restX),
                     attributes.y + picture.Y(restY));
        XSync(d, False);
        auto seen = std::make_unique<Screen>(d, attributes);
        if (seen->Valid() && ShowsTheWholeMenu(*seen, picture) && ShowsTheArrowAt(*seen, picture, restX, restY)) {
          screen = std::move(seen);
        }
      }
    }
    // No window manager resized it: the fullscreen asked for was not
    // granted. What follows reads the picture at the game's own size.
    ASSERT_TRUE(attributes.width == kWidth && attributes.height == kHeight)
        << "the menu showed in a window of " << attributes.width << " x " << attributes.height << ", not " << kWidth
        << " x " << kHeight << ": its request for fullscreen was carried out, or something else resized it";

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
    {
      const HalvexTest::LongWaitNote note("brenlow's menu to mark Exit, the item under the pointer");
      for (;;) {
        ASSERT_FALSE(game.Ended()) << "the program ended before Exit was chosen, status " << game.WaitForExit();
        const Screen now(d, attributes);
        if (now.Valid() && MarksTheItemAt(now, exitY)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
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

// The window on a desktop with a window manager that takes a requested
// position as its frame's (twm), and on one without any: the client area
// lands where it is put, a window put back where it is stays there, and
// neither desktop is taken for one that carries fullscreen out. Each runs
// on an X server of the test's own.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "pal/PAL_Display.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"
#include "tests/common/OwnXServerSupport.h"

// Last: Xlib defines macros (None, AnyKey, ...) that the engine's own names use.
#include <SDL_syswm.h>

#include "tests/common/OwnWindowManagerSupport.h"

namespace PalWindowManagerTest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class PalWindowManager : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    HALVEX_REQUIRE_DISPLAY(!server_.Name().empty(), "needs Xvfb");
    if (GetParam()) {
      manager_ = std::make_unique<HalvexTest::OwnWindowManager>(server_.Name());
      if (!manager_->Running()) {
        if (HalvexTest::DisplayRequired()) FAIL() << "needs twm under CI (scripts/deps.sh installs it)";
        GTEST_SKIP() << "twm is not installed";
      }
    }
    // SDL opens the display named here when the window starts its video.
    if (const char* display = std::getenv("DISPLAY")) previousDisplay_ = display;
    displaySwitched_ = true;
    setenv("DISPLAY", server_.Name().c_str(), 1);
    window_ = std::make_unique<PAL::Window>(kWidth, kHeight);
    HALVEX_REQUIRE_DISPLAY(window_->IsValid(), "no window");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A process whose video is already open on another display (tests run
    // one after another in it) cannot take part: the suite keeps a process
    // of its own under ctest.
    if (SDL_GetWindowWMInfo(window_->GetHWND(), &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        DisplayString(info.info.x11.display) != server_.Name()) {
      GTEST_SKIP() << "SDL's video is open on another display in this process";
    }
    display_ = info.info.x11.display;
    handle_ = info.info.x11.window;
    window_->SetTitle("managed");
    window_->Show(true);
    // The manager takes the window in on its own time.
    for (int turn = 0; GetParam() && turn < 500 && !HalvexTest::IsReparented(display_, handle_); ++turn) {
      PAL::ProcessMessages();
      SDL_Delay(10);
    }
    ASSERT_EQ(HalvexTest::IsReparented(display_, handle_), GetParam());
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
  // Lets whatever the manager still does to the window arrive.
  void Settle() {
    for (int i = 0; i < 10; ++i) {
      XSync(display_, False);
      PAL::ProcessMessages();
      SDL_Delay(10);
    }
  }
  void ExpectClientAt(int x, int y) {
    int serverX = -1, serverY = -1;
    ASSERT_TRUE(HalvexTest::ClientOrigin(display_, handle_, serverX, serverY));
    EXPECT_EQ(serverX, x);
    EXPECT_EQ(serverY, y);
    int reportedX = -1, reportedY = -1;
    window_->GetPosition(reportedX, reportedY);
    EXPECT_EQ(reportedX, x);
    EXPECT_EQ(reportedY, y);
  }

  HalvexTest::OwnXServer server_;
  std::unique_ptr<HalvexTest::OwnWindowManager> manager_;
  std::string previousDisplay_;
  bool displaySwitched_ = false;
  std::unique_ptr<PAL::Window> window_;
  Display* display_ = nullptr;
  ::Window handle_ = 0;
};

TEST_P(PalWindowManager, TheClientAreaLandsWhereItIsPutAndStaysWhenPutBack) {
  const struct {
    int x, y;
  } places[] = {{200, 150}, {40, 60}, {300, 320}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place.x << "," << place.y);
    window_->SetPosition(place.x, place.y);
    Settle();
    ExpectClientAt(place.x, place.y);
    // As the leaving of fullscreen does with the place it saved.
    for (int again = 0; again < 4; ++again) {
      int x = 0, y = 0;
      window_->GetPosition(x, y);
      window_->SetPosition(x, y);
      Settle();
    }
    ExpectClientAt(place.x, place.y);
  }
}

// Neither desktop makes a window cover the display when asked, whatever
// SDL then reports.
TEST_P(PalWindowManager, FullscreenIsNotOffered) { EXPECT_FALSE(PAL::CanGoFullScreen()); }

INSTANTIATE_TEST_SUITE_P(Desktops, PalWindowManager, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Twm") : std::string("NoManager");
                         });

}  // namespace
}  // namespace PalWindowManagerTest

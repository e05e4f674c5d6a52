// The fullscreen switch on desktops that do not carry fullscreen out: one
// with a window manager that draws a title bar and offers no EWMH
// fullscreen (twm), and one without a manager. F11 pressed again and again
// must leave the window where and as large as it was, and the renderer must
// keep saying it is a window. Each runs on an X server of the test's own.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "tests/common/DisplaySupport.h"
#include "tests/common/OwnXServerSupport.h"

// Last: Xlib defines macros (None, AnyKey, ...) that the engine's own names use.
#include <SDL_syswm.h>

#include "tests/common/OwnWindowManagerSupport.h"

namespace RendererWindowManagerTest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class RendererOnADesktop : public ::testing::TestWithParam<bool> {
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
    window_->Show(true);
    for (int turn = 0; GetParam() && turn < 500 && !HalvexTest::IsReparented(display_, handle_); ++turn) {
      PAL::ProcessMessages();
      SDL_Delay(10);
    }
    ASSERT_EQ(HalvexTest::IsReparented(display_, handle_), GetParam());
    Renderer::RendererSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.window = window_.get();
    Renderer::CreateOGLRenderer(renderer_, settings);
    ASSERT_TRUE(renderer_);
    Settle();
  }
  void TearDown() override {
    renderer_.Reset();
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
  struct Place {
    int x = -1, y = -1, width = 0, height = 0;
  };
  Place ServerPlace() {
    Place place;
    HalvexTest::ClientOrigin(display_, handle_, place.x, place.y);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, handle_, &attributes)) {
      place.width = attributes.width;
      place.height = attributes.height;
    }
    return place;
  }

  HalvexTest::OwnXServer server_;
  std::unique_ptr<HalvexTest::OwnWindowManager> manager_;
  std::string previousDisplay_;
  bool displaySwitched_ = false;
  std::unique_ptr<PAL::Window> window_;
  Core::SmartPtr<Renderer::IRenderer> renderer_;
  Display* display_ = nullptr;
  ::Window handle_ = 0;
};

TEST_P(RendererOnADesktop, TogglingFullscreenOverAndOverLeavesTheWindowAsItWas) {
  const Place start = ServerPlace();
  ASSERT_EQ(start.width, kWidth);
  ASSERT_EQ(start.height, kHeight);
  for (int press = 1; press <= 8; ++press) {
    SCOPED_TRACE(testing::Message() << "toggle " << press);
    renderer_->ToggleFullScreen();
    Settle();
    Renderer::RendererSettings settings;
    EXPECT_FALSE(renderer_->GetSettings(settings).fullscreen);
    EXPECT_TRUE(window_->IsDecorated());
    const Place now = ServerPlace();
    EXPECT_EQ(now.x, start.x);
    EXPECT_EQ(now.y, start.y);
    EXPECT_EQ(now.width, kWidth);
    EXPECT_EQ(now.height, kHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, RendererOnADesktop, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Twm") : std::string("NoManager");
                         });

}  // namespace
}  // namespace RendererWindowManagerTest

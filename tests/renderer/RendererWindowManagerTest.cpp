// The fullscreen switch on desktops that do not carry fullscreen out: one
// with a window manager that draws a title bar and offers no EWMH
// fullscreen (twm), and one without a manager. F11 pressed again and again
// must leave the window where and as large as it was, and the renderer must
// keep saying it is a window. Each runs on an X server of the test's own.

#include <string>

#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

// Last: Xlib defines macros (None, AnyKey, ...) that the engine's own names use.
#include "tests/common/OwnWindowManagerSupport.h"

namespace RendererWindowManagerTest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class RendererOnADesktop : public HalvexTest::ManagedDesktopTest {
protected:
  RendererOnADesktop() : ManagedDesktopTest(kWidth, kHeight) {}
  void SetUp() override {
    ManagedDesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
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
    ManagedDesktopTest::TearDown();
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

  Core::SmartPtr<Renderer::IRenderer> renderer_;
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

INSTANTIATE_TEST_SUITE_P(Desktops, RendererOnADesktop, ::testing::Values(false, true), HalvexTest::DesktopName);

}  // namespace
}  // namespace RendererWindowManagerTest

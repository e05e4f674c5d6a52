// The drawable the window system granted, against SDL's record of what was
// asked for. Under Xvfb there is no window manager: a fullscreen request is
// never carried out, and the test plays the window manager itself when it
// resizes the X window.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "pal/PAL_Display.h"
#include "pal/PAL_GLContext.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_LogicalView.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"

// Last: Xlib defines macros (None, AnyKey, ...) that the engine's own names use.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace PalGrantedAreaTest {
namespace {

constexpr int kLogicalWidth = 400;
constexpr int kLogicalHeight = 300;

bool IsX11(const PAL::Window& window) {
  return window.IsValid() && SDL_GetCurrentVideoDriver() && std::string(SDL_GetCurrentVideoDriver()) == "x11";
}

// What a window manager does when it carries a request out its own way.
void ResizeAsAWindowManager(PAL::Window& window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window.GetHWND(), &info), SDL_TRUE);
  XResizeWindow(info.info.x11.display, info.info.x11.window, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(info.info.x11.display, False);
}

struct GrantCase {
  const char* what;
  bool askFullscreen;
  int grantedWidth;  // 0: the window system leaves the window as it is
  int grantedHeight;
  int drawableWidth;
  int drawableHeight;
  PAL::ViewRect fit;
};

TEST(PalGrantedArea, TheFitFollowsTheDrawableTheWindowSystemGranted) {
  const GrantCase cases[] = {
      {"a plain window", false, 0, 0, 400, 300, {0, 0, 400, 300}},
      {"fullscreen refused (no window manager)", true, 0, 0, 400, 300, {0, 0, 400, 300}},
      {"fullscreen granted at another size, wide", true, 800, 450, 800, 450, {100, 0, 600, 450}},
      {"fullscreen granted at another size, tall", true, 500, 500, 500, 500, {0, 62, 500, 375}},
      {"a window resized behind SDL's back", false, 200, 150, 200, 150, {0, 0, 200, 150}},
  };
  // Holds SDL's video for all cases: opening the X connection again right
  // after closing it now and then finds no X server.
  PAL::Window keeper(16, 16);
  HALVEX_REQUIRE_DISPLAY(IsX11(keeper), "needs an X server");
  for (const GrantCase& c : cases) {
    SCOPED_TRACE(c.what);
    PAL::Window window(kLogicalWidth, kLogicalHeight);
    ASSERT_TRUE(IsX11(window));
    window.Show(true);
    PAL::ProcessMessages();
    if (c.askFullscreen) {
      PAL::DisplayModeInfo desktop;
      ASSERT_TRUE(PAL::GetDesktopDisplayMode(desktop));
      PAL::EnterFullScreen(window, desktop);
      // SDL's own record claims the display whether or not it was granted.
      int sdlWidth = 0, sdlHeight = 0;
      SDL_GetWindowSize(window.GetHWND(), &sdlWidth, &sdlHeight);
      EXPECT_EQ(sdlWidth, static_cast<int>(desktop.width));
      EXPECT_EQ(sdlHeight, static_cast<int>(desktop.height));
    }
    if (c.grantedWidth > 0) ResizeAsAWindowManager(window, c.grantedWidth, c.grantedHeight);
    PAL::ProcessMessages();

    int width = 0, height = 0;
    PAL::GetGLDrawableSize(window, width, height);
    EXPECT_EQ(width, c.drawableWidth);
    EXPECT_EQ(height, c.drawableHeight);
    EXPECT_EQ(PAL::FitLogicalView(kLogicalWidth, kLogicalHeight, width, height), c.fit);

    // The pointer maps through the same area: its origin and size.
    int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
    ASSERT_TRUE(PAL::GetInputSource().GetClientArea(window.GetHWND(), x, y, areaWidth, areaHeight));
    EXPECT_EQ(areaWidth, c.drawableWidth);
    EXPECT_EQ(areaHeight, c.drawableHeight);
    int grantedX = 0, grantedY = 0, grantedW = 0, grantedH = 0;
    ASSERT_TRUE(window.GetGrantedArea(grantedX, grantedY, grantedW, grantedH));
    EXPECT_EQ(x, grantedX);
    EXPECT_EQ(y, grantedY);
    if (c.askFullscreen) PAL::LeaveFullScreen(window);
  }
}

}  // namespace
}  // namespace PalGrantedAreaTest

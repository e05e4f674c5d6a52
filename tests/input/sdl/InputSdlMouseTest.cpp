/*
 * Checks that the client area reported for a shown window agrees with SDL's own window position,
 * and that a position set on the mouse reaches the system cursor and comes back through polling.
 * The mouse counts y upwards from the bottom of the client area while SDL's global state counts
 * downwards from the top of the screen, so the expected values convert between the two.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "input/Input_Mouse.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"

namespace {

// Warping and reading the global cursor need a real X server.
#define REQUIRE_X11(window)                                                                     \
  HALVEX_REQUIRE_DISPLAY((window).IsValid() && SDL_GetCurrentVideoDriver() &&                      \
                             std::string(SDL_GetCurrentVideoDriver()) == "x11",                   \
                         "needs an X server")

TEST(InputSdlMouse, ClientAreaAndCursorComeFromTheRealWindow) {
  PAL::Window window(160, 120);
  REQUIRE_X11(window);
  window.SetPosition(40, 30);
  window.Show(true);
  PAL::ProcessMessages();

  int x = -1, y = -1, width = 0, height = 0;
  ASSERT_TRUE(PAL::GetInputSource().GetClientArea(window.GetHWND(), x, y, width, height));
  int sdlX = 0, sdlY = 0;
  SDL_GetWindowPosition(window.GetHWND(), &sdlX, &sdlY);
  EXPECT_EQ(x, sdlX);
  EXPECT_EQ(y, sdlY);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);
  EXPECT_FALSE(PAL::GetInputSource().GetClientArea(nullptr, x, y, width, height));

  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::Create();
  mouse->SetWindow(window.GetHWND());
  mouse->SetPosition(10, 0);
  PAL::ProcessMessages();
  int screenX = 0, screenY = 0;
  SDL_GetGlobalMouseState(&screenX, &screenY);
  EXPECT_EQ(screenX, sdlX + 10);
  // The area is 120 high, so y = 0 from the bottom is row 120 - 1 - 0 = 119 from the top.
  EXPECT_EQ(screenY, sdlY + 119);

  // Polls now read the warped cursor back through SDL.
  mouse->Reset();
  mouse->Update();
  mouse->Update();
  EXPECT_EQ(mouse->GetPositionX(), 10);
  EXPECT_EQ(mouse->GetPositionY(), 0);
  EXPECT_TRUE(mouse->IsInWindow());
}

}  // namespace

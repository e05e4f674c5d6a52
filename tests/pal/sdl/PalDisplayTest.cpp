/*
 * Checks on a real X server that the listed display modes have usable values and that the desktop
 * mode passes its own test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "pal/PAL_Display.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"

namespace {

TEST(PalDisplay, ModesOfTheFirstDisplayAreListedWithTheirDepthAndRate) {
  PAL::Window window(64, 64);
  // IsValid comes first: without SDL video the driver name is null, and a std::string must not be
  // built from that.
  HALVEX_REQUIRE_DISPLAY(window.IsValid() && std::string(SDL_GetCurrentVideoDriver()) == "x11", "needs an X server");
  const auto modes = PAL::EnumerateDisplayModes();
  ASSERT_FALSE(modes.empty());
  for (const auto& mode : modes) {
    EXPECT_GT(mode.width, 0u);
    EXPECT_GT(mode.height, 0u);
    EXPECT_NE(mode.colorBits, 24u);  // a 4-byte pixel counts as 32 bits
    EXPECT_GT(mode.refreshRate, 0u);
  }
  PAL::DisplayModeInfo desktop;
  ASSERT_TRUE(PAL::GetDesktopDisplayMode(desktop));
  EXPECT_TRUE(PAL::TestDisplayMode(desktop));
}

}  // namespace

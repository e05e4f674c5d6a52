#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"

namespace PalVideoKeeperTest {
namespace {

// Whether a window of the given size gets a GL context that can be made
// current on it.
bool WindowDraws(int width, int height) {
  PAL::Window window(width, height);
  if (!window.IsValid()) return false;
  SDL_GLContext context = SDL_GL_CreateContext(window.GetHWND());
  if (!context) return false;
  const bool current = SDL_GL_MakeCurrent(window.GetHWND(), context) == 0;
  SDL_GL_MakeCurrent(window.GetHWND(), nullptr);
  SDL_GL_DeleteContext(context);
  return current;
}

TEST(PalVideoKeeper, KeepsVideoAndTheDriverLoadedBetweenWindowsUntilItGoes) {
  const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  {
    PAL::VideoKeeper keeper;
    HALVEX_REQUIRE_DISPLAY(keeper.IsValid(), std::string("no video: ") + SDL_GetError());
    EXPECT_TRUE(WindowDraws(64, 64));
    // No window is left, and the driver's entry points are still at hand.
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_NE(SDL_GL_GetProcAddress("glGetString"), nullptr) << SDL_GetError();
    EXPECT_TRUE(WindowDraws(32, 48));
    EXPECT_TRUE(WindowDraws(64, 64));
  }
  if (!videoBefore) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SDL_GL_GetProcAddress("glGetString"), nullptr);
  }
}

TEST(PalVideoKeeper, AQuitLeftByOneWindowReachesTheNextPumpUnlessDiscarded) {
  PAL::VideoKeeper keeper;
  HALVEX_REQUIRE_DISPLAY(keeper.IsValid(), std::string("no video: ") + SDL_GetError());
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "discarded" : "kept");
    {
      PAL::Window window(64, 64);
      ASSERT_TRUE(window.IsValid());
      PAL::PostQuit();
      window.RequestClose();  // uncancelled: a second quit request
    }
    PAL::Window next(64, 64);
    ASSERT_TRUE(next.IsValid());
    if (discard) PAL::DiscardPendingMessages();
    EXPECT_EQ(PAL::ProcessMessages(), discard);
    PAL::DiscardPendingMessages();
    // A quit posted afterwards is taken as before.
    PAL::PostQuit();
    EXPECT_FALSE(PAL::ProcessMessages());
    EXPECT_TRUE(PAL::ProcessMessages());
  }
}

}  // namespace
}  // namespace PalVideoKeeperTest

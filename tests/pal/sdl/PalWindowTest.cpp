/*
 * Takes PAL::Window from opening to destruction and compares what it reports with what SDL holds
 * for the same handle: placement, visibility, style flags, icon and GL context. Each test opens
 * its own window and checks that it is valid before using the handle. The icon test needs no
 * asset, as the helpers here assemble a small file byte by byte.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"

namespace {

// The area of display 0 left free by panels, or its full bounds if SDL can't tell. The rectangle
// stays all zero if both queries fail. SDL's video must be running, so callers have a window open
// first.
SDL_Rect UsableBounds() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  return usable;
}

#define REQUIRE_WINDOW(window) HALVEX_REQUIRE_DISPLAY((window).IsValid(), std::string("no window: ") + SDL_GetError())

// Window-manager behaviour (borders, stacking) is checked on X11 only; the
// off-screen drivers SDL falls back to without a display ignore it.
#define REQUIRE_X11()                                                                                  \
  HALVEX_REQUIRE_DISPLAY(SDL_GetCurrentVideoDriver() && std::string(SDL_GetCurrentVideoDriver()) == "x11", \
                         "needs an X server")

// Low byte first whatever the host's byte order, as the icon format wants it.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}
// Low byte first too: 0xFF00FF00 is written as 00 FF 00 FF, which a BGRA reader takes as blue 0,
// green 255, red 0, alpha 255.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// A 2x2 32-bit icon file in the classic DIB form.
std::string WriteIcon(const std::string& path) {
  // The image is built before the directory, which has to state its size: 40 header bytes, 16 of
  // colour and 8 of mask make 64.
  std::vector<std::uint8_t> dib;
  PutU32(dib, 40);
  PutU32(dib, 2);
  PutU32(dib, 4);  // colour rows plus mask rows
  PutU16(dib, 1);
  PutU16(dib, 32);
  // Fills the header up to its 40 bytes; zero in the compression field means plain, uncompressed
  // pixels.
  for (int i = 0; i < 6; ++i) PutU32(dib, 0);
  for (int i = 0; i < 4; ++i) PutU32(dib, 0xFF00FF00u);  // opaque green, BGRA
  for (int i = 0; i < 2; ++i) PutU32(dib, 0);            // mask rows, 32-bit aligned
  std::vector<std::uint8_t> file;
  PutU16(file, 0);
  PutU16(file, 1);
  PutU16(file, 1);
  file.push_back(2);
  file.push_back(2);
  file.push_back(0);
  file.push_back(0);
  PutU16(file, 1);
  PutU16(file, 32);
  PutU32(file, static_cast<std::uint32_t>(dib.size()));
  // Where the image starts: 6 bytes of file header plus one directory entry of 16.
  PutU32(file, 22);
  file.insert(file.end(), dib.begin(), dib.end());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return path;
}

TEST(PalWindow, OpensCentredHiddenAndShowsOnRequest) {
  PAL::Window window(1024, 768);
  REQUIRE_WINDOW(window);
  const SDL_Rect usable = UsableBounds();
  int x = -1, y = -1;
  window.GetPosition(x, y);
  // Centring is checked only where the window fits with room to spare. A usable area of 1920x1040
  // at 0,0 would put it at 448,136.
  if (usable.w > 1024 && usable.h > 768) {
    EXPECT_EQ(x, usable.x + (usable.w - 1024) / 2);
    EXPECT_EQ(y, usable.y + (usable.h - 768) / 2);
  }
  int w = 0, h = 0;
  window.GetClientSize(w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_OPENGL);

  window.Show(true);
  EXPECT_TRUE(window.IsVisible());
  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_SHOWN);
  window.Show(false);
  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_HIDDEN);
}

TEST(PalWindow, AWindowAsLargeAsTheUsableAreaGoesToItsCorner) {
  // A throwaway window brings SDL's video up so the bounds can be read, and is gone before the
  // tested one opens. A zero width stands for no window.
  const SDL_Rect probe = [] {
    PAL::Window w(16, 16);
    return w.IsValid() ? UsableBounds() : SDL_Rect{0, 0, 0, 0};
  }();
  HALVEX_REQUIRE_DISPLAY(probe.w != 0, "no window");
  // Only the width fills the area, yet both coordinates must be the corner's: centring the height
  // alone would give probe.y + 50.
  PAL::Window window(probe.w, probe.h - 100);
  REQUIRE_WINDOW(window);
  int x = -1, y = -1;
  window.GetPosition(x, y);
  EXPECT_EQ(x, probe.x);
  EXPECT_EQ(y, probe.y);
}

TEST(PalWindow, StyleChangesKeepTheClientSizeAndReachSdl) {
  PAL::Window window(320, 200);
  REQUIRE_WINDOW(window);
  // Comes after the window check because SDL names no video driver until its video is running.
  REQUIRE_X11();
  window.SetTitle("brenlow");
  EXPECT_STREQ(window.GetTitle(), "brenlow");
  EXPECT_STREQ(SDL_GetWindowTitle(window.GetHWND()), "brenlow");

  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_RESIZABLE);
  window.SetDecorated(false);
  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_BORDERLESS);
  // Resizing goes with the border: taking the decoration off must clear this flag as well, though
  // SetSizable was not called.
  EXPECT_FALSE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_RESIZABLE);
  int w = 0, h = 0;
  window.GetClientSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  window.SetDecorated(true);
  // With the border back, the resizable flag must follow SetSizable alone, so the two settings are
  // told apart.
  window.SetSizable(false);
  EXPECT_FALSE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_BORDERLESS);
  EXPECT_FALSE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_RESIZABLE);

  window.SetTopMost(true);
  EXPECT_TRUE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_ALWAYS_ON_TOP);
  window.SetTopMost(false);
  EXPECT_FALSE(SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_ALWAYS_ON_TOP);

  window.SetClientSize(300, 150);
  window.SetPosition(10, 20);
  window.GetClientSize(w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
  int x = 0, y = 0;
  window.GetPosition(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

TEST(PalWindow, IconLoadsFromAnIcoFileAndAMissingFileKeepsTheOldOne) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  // The process id in the name keeps test runs going on side by side from sharing one file.
  const std::string path =
      WriteIcon((std::filesystem::temp_directory_path() / ("hvx_icon_" + std::to_string(getpid()) + ".ico")).string());
  // Decoding the file directly first shows that it is a readable icon, so a later failure points
  // to the window and not to the helper.
  SDL_Surface* decoded = IMG_Load(path.c_str());
  ASSERT_NE(decoded, nullptr) << IMG_GetError();
  EXPECT_EQ(decoded->w, 2);
  SDL_FreeSurface(decoded);
  window.SetIcon(path.c_str());
  EXPECT_EQ(window.GetIconFile(), path);
  window.SetIcon("/nonexistent/GameIcon.ico");
  // GetIconFile gives the last path asked for, even when no file is there to load.
  EXPECT_STREQ(window.GetIconFile(), "/nonexistent/GameIcon.ico");
  std::filesystem::remove(path);
}

TEST(PalWindow, DestroyReleasesAContextStillCurrentOnIt) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  window.SetPixelFormat(1);
  EXPECT_EQ(window.GetPixelFormat(), 1);
  SDL_GLContext context = SDL_GL_CreateContext(window.GetHWND());
  ASSERT_NE(context, nullptr) << SDL_GetError();
  ASSERT_EQ(SDL_GL_GetCurrentWindow(), window.GetHWND());
  // The context is deliberately still current here. Destory has to unbind it and also reset the
  // pixel format to 0.
  window.Destory();
  EXPECT_EQ(SDL_GL_GetCurrentWindow(), nullptr);
  EXPECT_FALSE(window.IsValid());
  EXPECT_EQ(window.GetPixelFormat(), 0);
  // The context belongs to the test, not to the window, so it is deleted here after the window has
  // gone.
  SDL_GL_DeleteContext(context);
  window.Show(true);  // a destroyed window ignores its operations
  window.Destory();   // and may be destroyed again
}

}  // namespace

// The renderer draws its logical size into a drawable of another size
// (desktop fullscreen) letterboxed, and the fullscreen switch reports what
// the window system granted.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "pal/PAL_GLContext.h"
#include "pal/PAL_LogicalView.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "tests/common/DisplaySupport.h"

// Last: Xlib defines macros (None, Bool, ...) that the engine's own names use.
#include "tests/common/WindowSettleSupport.h"

namespace {

using namespace Renderer;

// A renderer whose logical size differs from its window's.
class ScaledRenderer : public ::testing::Test {
protected:
  void Open(int windowWidth, int windowHeight, std::uint32_t logicalWidth, std::uint32_t logicalHeight) {
    window_ = std::make_unique<PAL::Window>(windowWidth, windowHeight);
    HALVEX_REQUIRE_DISPLAY(window_->IsValid(), std::string("no window: ") + SDL_GetError());
    window_->Show(true);
    RendererSettings settings;
    settings.width = logicalWidth;
    settings.height = logicalHeight;
    settings.window = window_.get();
    CreateOGLRenderer(renderer_, settings);
    gl_ = dynamic_cast<OGLRenderer*>(renderer_.Get());
    ASSERT_NE(gl_, nullptr);
    ASSERT_TRUE(gl_->IsValid());
  }
  void TearDown() override {
    gl_ = nullptr;
    renderer_.Reset();
    window_.reset();
  }
  static PAL::ViewRect GlBox(GLenum which) {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(which, box);
    return PAL::ViewRect{box[0], box[1], box[2], box[3]};
  }
  static std::uint32_t DrawablePixel(int x, int y) {
    std::uint8_t rgb[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return (static_cast<std::uint32_t>(rgb[0]) << 16) | (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
  }

  std::unique_ptr<PAL::Window> window_;
  Core::SmartPtr<IRenderer> renderer_;
  OGLRenderer* gl_ = nullptr;
};

TEST_F(ScaledRenderer, ViewportsAndScissorsLandInsideTheLetterbox) {
  // 128 x 96 logical on a 256 x 144 drawable: a 192 x 144 view at x 32.
  Open(256, 144, 128, 96);
  if (IsSkipped() || HasFatalFailure()) return;
  int drawableWidth = 0, drawableHeight = 0;
  PAL::GetGLDrawableSize(*window_, drawableWidth, drawableHeight);
  ASSERT_EQ(drawableWidth, 256);
  ASSERT_EQ(drawableHeight, 144);

  renderer_->SetViewport(ViewportRect{0, 0, 128, 96, 0.0f, 1.0f});
  EXPECT_TRUE(gl_->IsViewScaled());
  EXPECT_EQ(gl_->GetDrawableView(), (PAL::ViewRect{32, 0, 192, 144}));
  EXPECT_EQ(GlBox(GL_VIEWPORT), (PAL::ViewRect{32, 0, 192, 144}));
  ViewportRect back;
  renderer_->GetViewport(back);  // callers get their own pixels back
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.width, 128);
  EXPECT_EQ(back.height, 96);
  renderer_->SetViewport(ViewportRect{64, 0, 64, 48, 0.0f, 1.0f});
  EXPECT_EQ(GlBox(GL_VIEWPORT), (PAL::ViewRect{128, 0, 96, 72}));

  ScissorState scissor;
  scissor.enabled = true;
  scissor.x = 0;
  scissor.y = 48;
  scissor.width = 64;
  scissor.height = 48;
  renderer_->SetScissorState(scissor);
  EXPECT_EQ(GlBox(GL_SCISSOR_BOX), (PAL::ViewRect{32, 72, 96, 72}));
  ScissorState kept;
  renderer_->GetScissorState(kept);
  EXPECT_EQ(kept.width, 64);  // the state keeps the logical rectangle

  // A clear inside the scissor; the bars go black before the swap, and the
  // caller's scissor is back afterwards.
  renderer_->SetViewport(ViewportRect{0, 0, 128, 96, 0.0f, 1.0f});
  scissor.enabled = false;
  renderer_->SetScissorState(scissor);
  renderer_->ClearColorBuffer(Math::Color(1, 0, 0, 1));
  EXPECT_EQ(DrawablePixel(5, 70), 0xFF0000u);
  gl_->ClearBars();
  EXPECT_EQ(DrawablePixel(5, 70), 0x000000u);    // left bar
  EXPECT_EQ(DrawablePixel(250, 70), 0x000000u);  // right bar
  EXPECT_EQ(DrawablePixel(32, 0), 0xFF0000u);    // the view's corners
  EXPECT_EQ(DrawablePixel(223, 143), 0xFF0000u);
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
}

TEST_F(ScaledRenderer, PicturesAreBlownUpWithTheView) {
  // Twice the logical size each way: a 2 x 1 picture covers 4 x 2 pixels.
  Open(256, 192, 128, 96);
  if (IsSkipped() || HasFatalFailure()) return;
  renderer_->SetViewport(ViewportRect{0, 0, 128, 96, 0.0f, 1.0f});
  ASSERT_EQ(gl_->GetDrawableView(), (PAL::ViewRect{0, 0, 256, 192}));
  renderer_->ClearColorBuffer(Math::Color(0, 0, 0, 1));
  Core::SmartPtr<Surface> surface(HVX_NEW Surface(2, 1, 0));
  const std::uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};  // red, green
  std::copy(std::begin(pixels), std::end(pixels), surface->GetPixels());
  renderer_->DrawSurface(surface, 10, 20, 0, 0, 2, 1, false, false);
  gl_->FlushRasterCommands();
  EXPECT_EQ(DrawablePixel(20, 40), 0xFF0000u);
  EXPECT_EQ(DrawablePixel(21, 41), 0xFF0000u);
  EXPECT_EQ(DrawablePixel(22, 40), 0x00FF00u);
  EXPECT_EQ(DrawablePixel(23, 41), 0x00FF00u);
  EXPECT_EQ(DrawablePixel(24, 40), 0x000000u);
  EXPECT_EQ(DrawablePixel(20, 42), 0x000000u);
}

bool WindowIsFullscreen(const PAL::Window& window) {
  return (SDL_GetWindowFlags(window.GetHWND()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Lets the window system's answers (size, state) arrive: until a round
// trip to the server and SDL's pump change nothing either says.
void Settle(const PAL::Window& window) {
  SDL_Window* handle = window.GetHWND();
  HalvexTest::SettleWindow(handle, [handle] {
    HalvexTest::RoundTrip(handle);
    SDL_PumpEvents();
  });
}

// The X server may or may not grant fullscreen; either way the renderer
// must say what the window really is, and going back leaves a window of
// the game's size that says it is one.
TEST_F(ScaledRenderer, TheFullscreenSwitchReportsWhatWasGranted) {
  Open(320, 240, 320, 240);
  if (IsSkipped() || HasFatalFailure()) return;
  Settle(*window_);
  RendererSettings settings;
  ASSERT_FALSE(renderer_->GetSettings(settings).fullscreen);

  renderer_->ToggleFullScreen();
  Settle(*window_);
  const bool granted = renderer_->GetSettings(settings).fullscreen;
  EXPECT_EQ(granted, WindowIsFullscreen(*window_));
  if (granted) {
    // The drawable is the desktop's; the view fits the game's size into it.
    int drawableWidth = 0, drawableHeight = 0;
    PAL::GetGLDrawableSize(*window_, drawableWidth, drawableHeight);
    std::printf("note: fullscreen granted, drawable %dx%d\n", drawableWidth, drawableHeight);
    renderer_->SetViewport(ViewportRect{0, 0, 320, 240, 0.0f, 1.0f});
    EXPECT_EQ(gl_->GetDrawableView(), PAL::FitLogicalView(320, 240, drawableWidth, drawableHeight));
    EXPECT_EQ(GlBox(GL_VIEWPORT), gl_->GetDrawableView());
  } else {
    std::printf("note: the X server refused fullscreen; the renderer stayed a window\n");
  }

  renderer_->ToggleFullScreen();
  Settle(*window_);
  EXPECT_FALSE(renderer_->GetSettings(settings).fullscreen);
  EXPECT_FALSE(WindowIsFullscreen(*window_));
  int width = 0, height = 0;
  window_->GetClientSize(width, height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  renderer_->SetViewport(ViewportRect{0, 0, 320, 240, 0.0f, 1.0f});
  EXPECT_FALSE(gl_->IsViewScaled());
  EXPECT_EQ(GlBox(GL_VIEWPORT), (PAL::ViewRect{0, 0, 320, 240}));
}

}  // namespace

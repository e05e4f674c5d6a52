#include "tests/common/GlTestSupport.h"

#include <SDL.h>

#include <string>

#include "math/Math_Matrix4x4.h"

namespace HalvexTest {

namespace {

std::size_t RowBytes() { return (static_cast<std::size_t>(kGlWidth) * 3 + 3) & ~static_cast<std::size_t>(3); }

// A window and GL context made for every test would be most of a short
// test's time in the sanitizer runs, where a process runs a whole suite:
// the fixture's windows are handed from test to test (the renderer puts
// the context back to a fresh one's state), other windows of the tests
// are left as they were.
class ShareWindowsWhile {
public:
  ShareWindowsWhile() : was_(PAL::IsWindowSharing()) {
    if (WindowsShared()) PAL::SetWindowSharing(true);
  }
  ~ShareWindowsWhile() { PAL::SetWindowSharing(was_); }
  ShareWindowsWhile(const ShareWindowsWhile&) = delete;
  ShareWindowsWhile& operator=(const ShareWindowsWhile&) = delete;

private:
  bool was_;
};

}  // namespace

void GlFixture::SetUp() {
  const ShareWindowsWhile sharing;
  window_ = std::make_unique<PAL::Window>(kGlWidth, kGlHeight);
  HALVEX_REQUIRE_DISPLAY(window_->IsValid(), std::string("no window: ") + SDL_GetError());
  window_->Show(true);
  Renderer::RendererSettings settings;
  settings.width = kGlWidth;
  settings.height = kGlHeight;
  settings.window = window_.get();
  Renderer::CreateOGLRenderer(renderer_, settings);
  gl_ = dynamic_cast<Renderer::OGLRenderer*>(renderer_.Get());
  ASSERT_NE(gl_, nullptr);
  ASSERT_TRUE(gl_->IsValid());
}

void GlFixture::TearDown() {
  const ShareWindowsWhile sharing;
  gl_ = nullptr;
  renderer_.Reset();
  Renderer::SetTextureLimitsOverride(std::nullopt);
  window_.reset();
}

std::size_t BytesThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
  return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

std::vector<std::uint8_t> GlFixture::ReadBack() {
  std::vector<std::uint8_t> rgb(RowBytes() * kGlHeight);
  renderer_->ReadBackBuffer(rgb.data());
  return rgb;
}

std::uint32_t GlFixture::PixelAt(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::uint8_t* p = &rgb[static_cast<std::size_t>(y) * RowBytes() + static_cast<std::size_t>(x) * 3];
  return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

void GlFixture::UsePixelProjection() {
  Math::Matrix4x4 projection;
  Math::OrthographicMatrix(projection, 0.0f, static_cast<float>(kGlWidth), 0.0f, static_cast<float>(kGlHeight));
  renderer_->SetProjectionMatrix(projection);
}

}  // namespace HalvexTest

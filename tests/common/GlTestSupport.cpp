#include "tests/common/GlTestSupport.h"

#include <SDL.h>

#include <string>

#include "math/Math_Matrix4x4.h"

namespace HalvexTest {

namespace {

std::size_t RowBytes() { return (static_cast<std::size_t>(kGlWidth) * 3 + 3) & ~static_cast<std::size_t>(3); }

}  // namespace

void GlFixture::SetUp() {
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
  gl_ = nullptr;
  renderer_.Reset();
  Renderer::SetTextureLimitsOverride(std::nullopt);
  window_.reset();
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

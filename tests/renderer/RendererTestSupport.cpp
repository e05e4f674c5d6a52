#include "tests/renderer/RendererTestSupport.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace RendererTest {

void GlFixture::SetUp() {
  window_ = std::make_unique<PAL::Window>(kWidth, kHeight);
  if (!window_->IsValid()) GTEST_SKIP() << "no display: " << SDL_GetError();
  window_->Show(true);
  Renderer::RendererSettings settings;
  settings.width = kWidth;
  settings.height = kHeight;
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
  const std::size_t row = (static_cast<std::size_t>(kWidth) * 3 + 3) & ~static_cast<std::size_t>(3);
  std::vector<std::uint8_t> rgb(row * kHeight);
  renderer_->ReadBackBuffer(rgb.data());
  return rgb;
}

std::uint32_t GlFixture::PixelAt(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::size_t row = (static_cast<std::size_t>(kWidth) * 3 + 3) & ~static_cast<std::size_t>(3);
  const std::uint8_t* p = &rgb[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) * 3];
  return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("hvx_" + std::to_string(getpid()) + "_" + name)).string();
}

void WritePicture(const std::string& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint8_t>& rgbaTopFirst) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                        SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * static_cast<std::uint32_t>(surface->pitch),
                &rgbaTopFirst[y * width * 4], width * 4);
  }
  int result = -1;
  const std::string extension = path.substr(path.size() - 4);
  if (extension == ".png" || extension == ".PNG") {
    result = IMG_SavePNG(surface, path.c_str());
  } else if (extension == ".bmp") {
    result = SDL_SaveBMP(surface, path.c_str());
  } else if (extension == ".jpg") {
    result = IMG_SaveJPG(surface, path.c_str(), 100);
  }
  SDL_FreeSurface(surface);
  ASSERT_EQ(result, 0) << SDL_GetError();
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<std::uint8_t> RawPicture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t pitch, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t word : {format, width, height, pitch}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

}  // namespace RendererTest

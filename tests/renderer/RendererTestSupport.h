#pragma once
// A small shown window with the OpenGL renderer on it, and picture fixtures
// written by the tests themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace RendererTest {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

class GlFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // RGB of the pixel at (x, y), y from the bottom.
  std::vector<std::uint8_t> ReadBack();
  static std::uint32_t PixelAt(const std::vector<std::uint8_t>& rgb, int x, int y);

  std::unique_ptr<PAL::Window> window_;
  Core::SmartPtr<Renderer::IRenderer> renderer_;
  Renderer::OGLRenderer* gl_ = nullptr;
};

// A unique path in the temporary folder, removed by the caller.
std::string TempPath(const std::string& name);
// Writes a picture (rows top first, RGBA) as PNG, BMP or JPEG by extension.
void WritePicture(const std::string& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint8_t>& rgbaTopFirst);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> RawPicture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t pitch, const std::vector<std::uint8_t>& pixels);

}  // namespace RendererTest

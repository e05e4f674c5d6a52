#pragma once
// A small shown window with the OpenGL renderer on it, for the tests of every
// layer that draw through the renderer and read the pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "tests/common/DisplaySupport.h"

namespace HalvexTest {

constexpr int kGlWidth = 128;
constexpr int kGlHeight = 96;

class GlFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // RGB of the whole back buffer, rows from the bottom, each padded to 4 bytes.
  std::vector<std::uint8_t> ReadBack();
  // The pixel at (x, y) of ReadBack's result, y from the bottom.
  static std::uint32_t PixelAt(const std::vector<std::uint8_t>& rgb, int x, int y);
  // A projection of one unit per pixel of the window, from its bottom left.
  void UsePixelProjection();

  std::unique_ptr<PAL::Window> window_;
  Core::SmartPtr<Renderer::IRenderer> renderer_;
  Renderer::OGLRenderer* gl_ = nullptr;
};

// Bytes of two read-backs that differ (those one has past the other's end
// included).
std::size_t BytesThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

}  // namespace HalvexTest

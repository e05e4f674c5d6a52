/*
 * Draws simple shapes through the renderer and reads the pixels back to check its draw calls,
 * clears, rectangles, line stipple and surface blits. The fixture sets a projection in pixels and
 * clears to black, so a coordinate handed to a draw is also where its pixel is looked up. Indexed
 * draws take effect at once, while blits wait in a queue until a flush or a present draws them.
 * Some checks ask OpenGL directly, to compare its state with what the renderer recorded.
 */
#include <GL/gl.h>

#include "tests/renderer/RendererTestSupport.h"

namespace {

using namespace Renderer;
using RendererTest::kHeight;
using RendererTest::kWidth;

// Colours as PixelAt returns them: red in the high byte, blue in the low one.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

class RendererDraw : public RendererTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so without this
    // check the lines below would run with a renderer that may not be there.
    if (IsSkipped() || HasFatalFailure()) return;
    UsePixelProjection();
    renderer_->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);
  }

  // Two quads side by side: elements 0-5 cover the left half, 6-11 the
  // right half, as triangles.
  void SetQuads() {
    const float w = kWidth / 2.0f;
    const float h = static_cast<float>(kHeight);
    // Eight corners of three floats fill `vertices_`; each quad has its own four, so vertices 4 to
    // 7 are the right one.
    const float quads[] = {0, 0, 0, w, 0, 0, w, h, 0, 0, h, 0, w, 0, 0, 2 * w, 0, 0, 2 * w, h, 0, w, h, 0};
    std::copy(std::begin(quads), std::end(quads), vertices_);
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::copy(std::begin(indices), std::end(indices), indices_);
    // The arrays are members because the draws come after this method has returned and its locals
    // are gone.
    renderer_->SetVertexArray(vertices_);
    renderer_->SetShortIndexArray(indices_);
  }

  float vertices_[24] = {};
  std::uint16_t indices_[12] = {};
};

TEST_F(RendererDraw, DrawAndDrawRangeUseTheIndexArrayAndPrimitiveType) {
  SetQuads();
  renderer_->SetPrimitiveType(kTriangles);
  renderer_->SetCurrentColor(Math::Color(1, 0, 0, 1));
  // A count of 0 draws nothing, which leaves the left half black for the check below.
  renderer_->Draw(0);
  EXPECT_EQ(PixelAt(ReadBack(), 10, 10), kBlack);
  renderer_->Draw(6);
  renderer_->SetCurrentColor(Math::Color(0, 1, 0, 1));
  // Both ends are included: 6 to 11 is six elements, the two triangles of the right quad.
  renderer_->DrawRange(6, 11);
  auto rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, 10, 10), kRed);
  EXPECT_EQ(PixelAt(rgb, kWidth - 10, kHeight - 10), kGreen);

  renderer_->ClearColorBuffer(Math::Color(0, 0, 0, 1));
  renderer_->SetPrimitiveType(3);  // draws nothing
  renderer_->Draw(6);
  renderer_->DrawRange(0, 5);
  renderer_->DrawPrimitives(3, 0, 2);
  renderer_->DrawRange(6, 5);  // empty range
  rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, 10, 10), kBlack);
  EXPECT_EQ(PixelAt(rgb, kWidth - 10, 10), kBlack);
  // The unknown type is kept and reported as set, even though nothing is drawn with it.
  EXPECT_EQ(renderer_->GetPrimitiveType(), 3);
}

TEST_F(RendererDraw, DrawPrimitivesIgnoresTheIndexArrayAndCountsVerticesByType) {
  SetQuads();
  renderer_->SetShortIndexArray(nullptr);
  renderer_->SetCurrentColor(Math::Color(1, 0, 0, 1));
  // The 4 is the first vertex and the 2 a count of triangles; a fan needs two vertices more than
  // triangles, hence vertices 4 to 7.
  renderer_->DrawPrimitives(kTriangleFan, 4, 2);  // the right quad as a fan of 4 vertices
  auto rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, kWidth - 10, 10), kRed);
  EXPECT_EQ(PixelAt(rgb, 10, 10), kBlack);
  renderer_->SetVertexArray(nullptr);
  renderer_->ClearColorBuffer(Math::Color(0, 0, 0, 1));
  renderer_->SetPrimitiveType(kTriangles);
  renderer_->Draw(6);  // no vertex array: nothing
  EXPECT_EQ(PixelAt(ReadBack(), 10, 10), kBlack);
}

TEST_F(RendererDraw, ClearsAndRectangles) {
  renderer_->ClearColorBuffer(Math::Color(0, 1, 0, 1));
  EXPECT_EQ(PixelAt(ReadBack(), 5, 5), kGreen);
  renderer_->SetCurrentColor(Math::Color(1, 0, 0, 1));
  renderer_->DrawRect(0, 0, 20, 20);
  auto rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, 5, 5), kRed);
  EXPECT_EQ(PixelAt(rgb, 30, 30), kGreen);

  renderer_->SetLineStipplePattern(0x00FF);
  renderer_->SetLineStippleFactor(2);
  renderer_->SetLineStipple(true);
  EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
  GLint pattern = 0, factor = 0;
  // Read from OpenGL itself, to show that the values went beyond the renderer's own record.
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
  EXPECT_EQ(pattern, 0x00FF);
  EXPECT_EQ(factor, 2);
  EXPECT_EQ(renderer_->GetLineStipplePattern(), 0x00FF);
}

Core::SmartPtr<Surface> Checker() {
  // 4 x 2, bottom row first: bottom row red, top row green; the rightmost
  // column blue.
  Core::SmartPtr<Surface> surface(HVX_NEW Surface(4, 2, 0));
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      // Four bytes a texel, four texels a row: texel (3, 1) starts at byte (1 * 4 + 3) * 4 = 28.
      std::uint8_t* p = surface->GetPixels() + (y * 4 + x) * 4;
      p[0] = (y == 0 && x < 3) ? 255 : 0;
      p[1] = (y == 1 && x < 3) ? 255 : 0;
      p[2] = x == 3 ? 255 : 0;
      p[3] = 255;
    }
  }
  return surface;
}

TEST_F(RendererDraw, BlitsAreClippedFlippedAndClearedByPresent) {
  const auto surface = Checker();
  renderer_->DrawSurface(surface, 10, 20, 0, 0, 4, 2, false, false);
  renderer_->DrawSurface(surface, 30, 20, 0, 0, 4, 2, true, true);
  renderer_->DrawSurface(surface, -3, 40, 0, 0, 4, 2, false, false);   // cut on the left
  renderer_->DrawSurface(surface, 500, 500, 0, 0, 4, 2, false, false);  // wholly outside
  renderer_->DrawSurface(surface, 60, 20, 2, 0, 50, 50, false, false);  // source beyond the surface
  // The blit wholly outside is counted too: it is queued like the others and comes to nothing when
  // drawn.
  EXPECT_EQ(gl_->GetRasterCommandCount(), 5u);
  EXPECT_EQ(PixelAt(ReadBack(), 10, 20), kBlack);  // nothing until present

  GLint matrixMode = 0;
  // Draws the queue without presenting, so the result can still be read back.
  gl_->FlushRasterCommands();
  EXPECT_EQ(gl_->GetRasterCommandCount(), 0u);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(matrixMode, GL_MODELVIEW);
  auto rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, 10, 20), kRed);
  EXPECT_EQ(PixelAt(rgb, 10, 21), kGreen);
  EXPECT_EQ(PixelAt(rgb, 13, 20), 0x0000FFu);
  // Flipped both ways: the blue column comes first, green at the bottom.
  EXPECT_EQ(PixelAt(rgb, 30, 20), 0x0000FFu);
  // Column 31 shows source column 2 and row 20 the top source row, so both flips took effect.
  EXPECT_EQ(PixelAt(rgb, 31, 20), kGreen);
  EXPECT_EQ(PixelAt(rgb, 31, 21), kRed);
  // The three columns left of the viewport are cut away.
  EXPECT_EQ(PixelAt(rgb, 0, 40), 0x0000FFu);
  EXPECT_EQ(PixelAt(rgb, 1, 40), kBlack);
  // Only the two columns that exist from column 2 are drawn.
  EXPECT_EQ(PixelAt(rgb, 60, 20), kRed);
  // The 50 x 50 request shrinks to columns 2 and 3 of two rows, so drawing stops before x = 62 and
  // y = 22.
  EXPECT_EQ(PixelAt(rgb, 61, 20), 0x0000FFu);
  EXPECT_EQ(PixelAt(rgb, 62, 20), kBlack);
  EXPECT_EQ(PixelAt(rgb, 60, 22), kBlack);

  DepthBufferState depth;
  renderer_->GetDepthBufferState(depth);
  EXPECT_TRUE(depth.testEnabled);  // the blit pass put the recorded state back

  renderer_->DrawSurface(surface, 500, 500, 0, 0, 4, 2, false, false);
  renderer_->Present();
  EXPECT_EQ(gl_->GetRasterCommandCount(), 0u);
}

TEST_F(RendererDraw, PresentWithoutBlitsLeavesMatricesAndDepthState) {
  // Set behind the renderer's back as a marker: a blit pass would leave GL_MODELVIEW, as the test
  // above shows.
  glMatrixMode(GL_TEXTURE);
  renderer_->Present();
  GLint matrixMode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(matrixMode, GL_TEXTURE);
  // The renderer's record has the depth test on, so a pass that restored it would have enabled the
  // test here.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

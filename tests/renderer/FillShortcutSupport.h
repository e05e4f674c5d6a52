#pragma once
// The fixture of the renderer's fill shortcut tests: a mipmapped picture
// of random texels and a unit quad, drawn at given places one by one or in
// one batch and read back, and the helpers that compare a shortcut's
// pixels off and on.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/renderer/RendererTestSupport.h"

namespace FillShortcutSupport {

using namespace Renderer;
using RendererTest::kHeight;
using RendererTest::kWidth;

constexpr std::uint32_t kSide = 16;  // the picture's side in texels

class RendererFillShortcut : public RendererTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UsePixelProjection();
    // Neighbouring texels far apart in colour, so that a level made of
    // their averages reads back differently from the picture itself.
    std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      pixels[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(seed >> 24);
    }
    path_ = RendererTest::TempPath("mipmapped.png");
    RendererTest::WritePicture(path_, kSide, kSide, pixels);
    texture_ = GetTexture(Core::ToCoreString(path_), true);
    ASSERT_TRUE(texture_->HasMipmaps());

    const float corners[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    const float coordinates[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(corners), std::end(corners), corners_);
    std::copy(std::begin(coordinates), std::end(coordinates), coordinates_);
    std::copy(std::begin(indices), std::end(indices), indices_);
  }
  void TearDown() override {
    texture_.Reset();
    if (!path_.empty()) std::remove(path_.c_str());
    GlFixture::TearDown();
  }

  // The quad at each place, in one draw each or in one batch, with the
  // texture's linear filter and mipmaps.
  std::vector<std::uint8_t> Draw(const std::vector<Math::Matrix4x4>& places, bool batched) {
    return Draw(places, batched, texture_, kTextureReplace, Math::Color(1, 1, 1, 1));
  }
  std::vector<std::uint8_t> Draw(const std::vector<Math::Matrix4x4>& places, bool batched,
                                 const Core::SmartPtr<ITexture>& texture, std::uint32_t environment,
                                 const Math::Color& color,
                                 const Math::Matrix4x4& sameTexture = Math::IdentityMatrix()) {
    renderer_->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1), 1.0f, 0);
    renderer_->SetTexture(0, texture);
    TextureUnit0State unit;
    unit.enabled = true;
    unit.filter = kFilterLinear;
    unit.environmentMode = environment;
    unit.wrapS = unit.wrapT = kWrapClampToEdge;
    renderer_->SetTextureUnit0State(unit);
    renderer_->SetPrimitiveType(kTriangles);
    renderer_->SetVertexArray(corners_);
    renderer_->SetTexCoordArray(0, coordinates_);
    renderer_->SetShortIndexArray(indices_);
    if (batched) {
      std::vector<BatchDraw> draws;
      for (const Math::Matrix4x4& place : places) draws.push_back(BatchDraw{&place, &sameTexture, color});
      renderer_->DrawBatch(draws.data(), static_cast<std::uint32_t>(draws.size()), 0, 5);
    } else {
      renderer_->SetTextureMatrix(0, sameTexture);
      renderer_->SetCurrentColor(color);
      for (const Math::Matrix4x4& place : places) {
        renderer_->SetWorldMatrix(place);
        renderer_->DrawRange(0, 5);
      }
    }
    renderer_->SetVertexArray(nullptr);
    renderer_->SetTexCoordArray(0, nullptr);
    renderer_->SetTexture(0, nullptr);
    return ReadBack();
  }

  GLint MinificationFilter() {
    renderer_->SetTexture(0, texture_);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    renderer_->SetTexture(0, nullptr);
    return filter;
  }

  // A picture of kSide x kSide texels all of one colour.
  Core::SmartPtr<ITexture> OneColour(const char* name, const std::uint8_t rgba[4], bool mipmaps) {
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) pixels.insert(pixels.end(), rgba, rgba + 4);
    const std::string path = RendererTest::TempPath(name);
    RendererTest::WritePicture(path, kSide, kSide, pixels);
    Core::SmartPtr<ITexture> texture = GetTexture(Core::ToCoreString(path), mipmaps);
    std::remove(path.c_str());
    return texture;
  }

  std::string path_;
  Core::SmartPtr<ITexture> texture_;
  float corners_[12] = {};
  float coordinates_[8] = {};
  std::uint16_t indices_[6] = {};
};

// The quad at (x, y), turned, its sides kSide texels times the scales.
Math::Matrix4x4 Place(float x, float y, float turn, float scaleX, float scaleY);

std::size_t BytesThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Overlapping, turned and shrunk: blending and tests show wherever a
// shortcut differs.
std::vector<Math::Matrix4x4> OverlappingPlaces();

AlphaBlendingState Blending(bool on);

// A kSide x kSide picture of random colours, each texel's alpha what alpha
// makes of its index and a random value.
Core::SmartPtr<ITexture> RandomPicture(const char* name, std::uint32_t seed,
                                       const std::function<std::uint8_t(std::size_t, std::uint32_t)>& alpha);

// Draws twice, the shortcut off and then on: the same bytes, no state
// asked of OpenGL, and the shortcut taken the expected number of times.
void ExpectSameBytesWithShortcut(OGLRenderer* gl, Shortcut shortcut, std::uint64_t expected,
                                 const std::function<std::vector<std::uint8_t>()>& draw);

}  // namespace FillShortcutSupport

// The geometry behind drawing a big sprite around the opaque sprites that
// cover it: which pixels a quad surely covers, and what is left of an area
// once rectangles are cut out of it. A pixel wrongly taken as covered shows
// as a hole in the background; one counted twice is filled twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Internal_HiddenAreas.h"
#include "math/Math_Matrix4x4.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_Technique.h"

namespace {

using Engine::Internal::PixelRect;

// How many of the rectangles hold each pixel of a w x h window.
std::vector<int> CountCover(const std::vector<PixelRect>& rects, int w, int h) {
  std::vector<int> count(static_cast<std::size_t>(w * h), 0);
  for (const PixelRect& r : rects) {
    for (int y = r.y0; y < r.y1; ++y) {
      for (int x = r.x0; x < r.x1; ++x) {
        if (x >= 0 && y >= 0 && x < w && y < h) ++count[static_cast<std::size_t>(y * w + x)];
      }
    }
  }
  return count;
}

bool Inside(const PixelRect& r, int x, int y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

TEST(HiddenAreas, WhatIsLeftCoversEveryPixelOutsideTheHolesOnceAndNoneInside) {
  struct Case {
    const char* name;
    PixelRect area;
    std::vector<PixelRect> holes;
  };
  const Case cases[] = {
      {"no hole", {2, 3, 30, 20}, {}},
      {"hole in the middle", {0, 0, 32, 24}, {{8, 6, 20, 14}}},
      {"holes overlapping", {0, 0, 32, 24}, {{4, 4, 16, 16}, {10, 10, 28, 20}, {12, 0, 14, 24}}},
      {"hole over an edge and past it", {5, 5, 25, 20}, {{-10, 8, 10, 40}, {20, -3, 40, 9}}},
      {"hole covering all", {0, 0, 16, 16}, {{-1, -1, 17, 17}}},
      {"holes side by side", {0, 0, 32, 24}, {{0, 0, 16, 24}, {16, 0, 32, 12}}},
      {"empty hole", {0, 0, 8, 8}, {{4, 4, 4, 6}}},
      {"walls of a stage", {0, 0, 32, 24}, {{0, 0, 32, 3}, {0, 0, 13, 24}, {13, 10, 30, 12}, {28, 12, 30, 18}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PixelRect> left;
    Engine::Internal::SubtractRects(c.area, c.holes, left);
    const std::vector<int> count = CountCover(left, 40, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        bool holed = false;
        for (const PixelRect& h : c.holes) holed = holed || Inside(h, x, y);
        const int expected = Inside(c.area, x, y) && !holed ? 1 : 0;
        ASSERT_EQ(count[static_cast<std::size_t>(y * 40 + x)], expected) << "pixel " << x << ", " << y;
      }
    }
    for (const PixelRect& r : left) EXPECT_FALSE(r.Empty());
  }
}

TEST(HiddenAreas, BandsOfTheSamePiecesJoin) {
  std::vector<PixelRect> left;
  // A hole in the middle leaves a band below, two pieces beside it, a band above.
  Engine::Internal::SubtractRects({0, 0, 30, 30}, {{10, 10, 20, 20}, {12, 12, 18, 18}}, left);
  EXPECT_EQ(left.size(), 4u);
}

// A sprite of size w x h at (x, y), turned by degrees, seen through a
// pixel projection of a 1024 x 768 viewport.
Math::Matrix4x4 SpriteToClip(float x, float y, float w, float h, float degrees, float z = 0.0f) {
  Math::Matrix4x4 pixels;
  Math::OrthographicMatrix(pixels, 0.0f, 1024.0f, 0.0f, 768.0f);
  return pixels * (Math::TranslationMatrix(x, y, z) * (Math::RotationMatrixZ(degrees) * Math::ScaleMatrix(w, h, 1.0f)));
}

TEST(HiddenAreas, TheQuadCoversItsInnerPixelsOnlyWhenSquareToTheWindowAndInDepth) {
  const Renderer::ViewportRect viewport{0, 0, 1024, 768, 0.0f, 1.0f};
  struct Case {
    const char* name;
    Math::Matrix4x4 toClip;
    bool square;
    PixelRect inner;
  };
  const Case cases[] = {
      // 100.5 .. 199.5 across: whole pixels 101 .. 198, less the margin of 2.
      {"level", SpriteToClip(150.0f, 300.0f, 99.0f, 40.0f, 0.0f), true, {103, 282, 197, 318}},
      {"on pixel edges", SpriteToClip(150.0f, 300.0f, 100.0f, 40.0f, 0.0f), true, {102, 282, 198, 318}},
      {"a quarter turn", SpriteToClip(150.0f, 300.0f, 40.0f, 100.0f, 90.0f), true, {102, 282, 198, 318}},
      {"flipped", SpriteToClip(150.0f, 300.0f, -100.0f, 40.0f, 0.0f), true, {102, 282, 198, 318}},
      {"turned", SpriteToClip(150.0f, 300.0f, 100.0f, 40.0f, 10.0f), false, {}},
      {"beyond the far plane", SpriteToClip(150.0f, 300.0f, 100.0f, 40.0f, 0.0f, 1.5f), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelRect inner, outer;
    ASSERT_EQ(Engine::Internal::QuadWindowRect(c.toClip, viewport, 2, inner, outer), c.square);
    if (!c.square) continue;
    EXPECT_EQ(inner, c.inner) << inner.x0 << " " << inner.y0 << " " << inner.x1 << " " << inner.y1;
    EXPECT_TRUE(outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1);
  }
}

Renderer::Pass& PassOf(const Core::SmartPtr<Renderer::Effect>& effect) {
  return *effect->GetTechnique(0)->GetPass(0);
}

TEST(HiddenAreas, OnlyPassesThatWriteOpaqueFragmentsAsTheyAreCover) {
  // Sprites: blended source-alpha over, alpha test that lets 1 through,
  // culling off, clamped to the edge.
  EXPECT_TRUE(Engine::Internal::PassWritesOpaque(PassOf(Renderer::CreateSpriteEffect())));
  // Sharp text: culling left to the renderer's default.
  Core::SmartPtr<Renderer::Effect> text = Renderer::CreateSharpTextEffect();
  EXPECT_FALSE(Engine::Internal::PassWritesOpaque(PassOf(text)));
  // Sprites under other blend factors (additive) keep what lies below.
  Core::SmartPtr<Renderer::Effect> additive = Renderer::CreateSpriteEffect();
  Core::SmartPtr<Renderer::AlphaBlendingState> blend = new Renderer::AlphaBlendingState();
  blend->enabled = true;
  blend->destination = Renderer::kBlendOne;
  PassOf(additive).AddState(blend);
  EXPECT_FALSE(Engine::Internal::PassWritesOpaque(PassOf(additive)));
  // A linear filter wrapping to the border colour can sample its alpha.
  Core::SmartPtr<Renderer::Effect> bordered = Renderer::CreateSpriteEffect();
  Core::SmartPtr<Renderer::TextureUnit0State> unit = new Renderer::TextureUnit0State();
  unit->enabled = true;
  unit->filter = Renderer::kFilterLinear;
  unit->environmentMode = Renderer::kTextureModulate;
  unit->wrapS = Renderer::kWrapClamp;
  PassOf(bordered).AddState(unit);
  EXPECT_FALSE(Engine::Internal::PassWritesOpaque(PassOf(bordered)));

  // Depth: read only in the sprites' pass; a pass that says nothing keeps
  // the renderer's default, which writes.
  EXPECT_FALSE(Engine::Internal::PassMayWriteDepth(&PassOf(Renderer::CreateSpriteEffect())));
  Renderer::Pass silent;
  EXPECT_TRUE(Engine::Internal::PassMayWriteDepth(&silent));
  EXPECT_TRUE(Engine::Internal::PassMayWriteDepth(nullptr));
}

}  // namespace

// A clear of every buffer is flushed at once only after light drawing: the
// boxes on screen of what was drawn since the clear before, kept to the
// viewport and added up, no more than a quarter of it. What cannot be
// bounded counts as heavy, and each clear starts the count anew.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/renderer/RendererTestSupport.h"

namespace RendererClearFlushTest {

using namespace Renderer;
using RendererTest::kHeight;
using RendererTest::kWidth;

// A quarter of the 128 x 96 window.
constexpr float kQuarter = kWidth * kHeight / 4.0f;

class RendererClearFlush : public RendererTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    UsePixelProjection();
  }

  void Clear() { renderer_->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1), 1.0f, 0); }

  // The unit square placed by place, one draw, with the given primitive type.
  void DrawQuad(const Math::Matrix4x4& place, int type = kTriangles) {
    renderer_->SetPrimitiveType(type);
    renderer_->SetVertexArray(kCorners);
    renderer_->SetTexCoordArray(0, kCoordinates);
    renderer_->SetShortIndexArray(kIndices);
    renderer_->SetWorldMatrix(place);
    renderer_->DrawRange(0, 5);
    renderer_->SetVertexArray(nullptr);
    renderer_->SetTexCoordArray(0, nullptr);
  }

  // The unit square at each place, in one batch.
  void DrawBatch(const std::vector<Math::Matrix4x4>& places) {
    renderer_->SetPrimitiveType(kTriangles);
    renderer_->SetVertexArray(kCorners);
    renderer_->SetTexCoordArray(0, kCoordinates);
    renderer_->SetShortIndexArray(kIndices);
    const Math::Matrix4x4 sameTexture = Math::IdentityMatrix();
    std::vector<BatchDraw> draws;
    for (const Math::Matrix4x4& place : places) {
      draws.push_back(BatchDraw{&place, &sameTexture, Math::Color(1, 1, 1, 1)});
    }
    renderer_->DrawBatch(draws.data(), static_cast<std::uint32_t>(draws.size()), 0, 5);
    renderer_->SetVertexArray(nullptr);
    renderer_->SetTexCoordArray(0, nullptr);
  }

  // A rectangle of glRectf, in pixels.
  void DrawRect(float x1, float y1, float x2, float y2) {
    renderer_->SetWorldMatrix(Math::IdentityMatrix());
    renderer_->DrawRect(x1, y1, x2, y2);
  }

  static constexpr float kCorners[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  static constexpr float kCoordinates[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  static constexpr std::uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
};

// A width x height box with its bottom left at (x, y), in pixels.
Math::Matrix4x4 Box(float x, float y, float width, float height) {
  return Math::TranslationMatrix(x, y, 0) * Math::ScaleMatrix(width, height, 1);
}

// Boxes of 10 x 10 pixels, count of them, in rows across the window.
std::vector<Math::Matrix4x4> SmallBoxes(int count) {
  std::vector<Math::Matrix4x4> boxes;
  for (int i = 0; i < count; ++i) boxes.push_back(Box(static_cast<float>(i % 12 * 10), static_cast<float>(i / 12 * 10), 10, 10));
  return boxes;
}

struct FlushCase {
  std::string name;
  std::function<void()> draw;
  bool flushed;
};

TEST_F(RendererClearFlush, OnlyAClearAfterLightDrawingIsFlushed) {
  // Just over and just under a quarter, so that the boxes are kept to the
  // viewport and added up exactly.
  const float side = std::sqrt(kQuarter);
  Math::Matrix4x4 behindTheEye = Box(10, 10, 5, 5);
  behindTheEye.m[15] = -1.0f;  // w below zero at every corner
  Math::Matrix4x4 rightSideBehind = Box(10, 10, 5, 5);
  rightSideBehind.m[3] = -2.0f;  // w = 1 - 2x: below zero at the two right corners only
  // Far to the right with w = 1e-38: x / w overflows, y / w does not.
  Math::Matrix4x4 tooFar = Box(4000, 10, 5, 5);
  tooFar.m[15] = 1e-38f;
  const std::vector<FlushCase> cases = {
      {"nothing drawn", [] {}, true},
      {"a small box", [this] { DrawQuad(Box(5, 5, 10, 10)); }, true},
      {"a box of just under a quarter", [&, this] { DrawQuad(Box(0, 0, side - 0.5f, side)); }, true},
      {"a box of just over a quarter", [&, this] { DrawQuad(Box(0, 0, side + 0.5f, side)); }, false},
      {"the whole window", [this] { DrawQuad(Box(0, 0, kWidth, kHeight)); }, false},
      {"a huge box mostly outside", [this] { DrawQuad(Box(-5000, -5000, 5010, 5010)); }, true},
      {"small boxes in several draws adding up to more",
       [this] {
         for (const Math::Matrix4x4& box : SmallBoxes(31)) DrawQuad(box);
       },
       false},
      {"a batch of 30 small boxes", [this] { DrawBatch(SmallBoxes(30)); }, true},
      {"a batch of 31 small boxes", [this] { DrawBatch(SmallBoxes(31)); }, false},
      {"two batches adding up to more",
       [this] {
         DrawBatch(SmallBoxes(20));
         DrawBatch(SmallBoxes(11));
       },
       false},
      {"a corner behind the eye", [&, this] { DrawQuad(behindTheEye); }, false},
      {"a batch with two corners of one item behind the eye",
       [&, this] {
         std::vector<Math::Matrix4x4> boxes = SmallBoxes(3);
         boxes.insert(boxes.begin() + 1, rightSideBehind);
         DrawBatch(boxes);
       },
       false},
      {"a batch with a corner beyond every number", [&, this] { DrawBatch({Box(5, 5, 10, 10), tooFar}); }, false},
      {"points", [this] { DrawQuad(Box(5, 5, 2, 2), kPoints); }, false},
      {"a small rectangle", [this] { DrawRect(5, 5, 20, 20); }, true},
      {"a rectangle over the window", [this] { DrawRect(0, 0, kWidth, kHeight); }, false},
  };
  for (bool shortcut : {true, false}) {
    gl_->SetShortcut(Shortcut::kLightFlush, shortcut);
    for (const FlushCase& c : cases) {
      SCOPED_TRACE(c.name + (shortcut ? "" : ", shortcut off"));
      // Heavy drawing before the first clear: it is not flushed, and the
      // count starts anew from it.
      DrawQuad(Box(0, 0, kWidth, kHeight));
      const std::uint64_t before = gl_->GetShortcutCount(Shortcut::kLightFlush);
      Clear();
      EXPECT_EQ(gl_->GetShortcutCount(Shortcut::kLightFlush) - before, shortcut ? 0u : 1u);
      c.draw();
      Clear();
      EXPECT_EQ(gl_->GetShortcutCount(Shortcut::kLightFlush) - before, shortcut ? (c.flushed ? 1u : 0u) : 2u);
    }
  }
}

}  // namespace RendererClearFlushTest

// The scene graph drawn into a real window (Mesa under Xvfb), checked by
// reading pixels back.

#include <gtest/gtest.h>

#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/GlTestSupport.h"
#include "tests/engine/CameraSceneSupport.h"
#include "tests/engine/StandInNodesSupport.h"

namespace {

using Core::SmartPtr;
using EngineTest::QuadNode;
constexpr int kHeight = HalvexTest::kGlHeight;
constexpr int kWidth = HalvexTest::kGlWidth;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;

std::uint32_t Channel(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

class SceneGl : public HalvexTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EngineTest::MakeCameraScene(renderer_.Get(), scene_, eye_, camera_);
    world_ = new Engine::TransformationGroup();
    scene_->AddChild(world_);
  }
  void TearDown() override {
    camera_.Reset();
    eye_.Reset();
    world_.Reset();
    scene_.Reset();
    GlFixture::TearDown();
  }

  SmartPtr<QuadNode> AddQuad(float x, float y, float z, float size, const Math::Color& color, bool hud = false) {
    SmartPtr<Engine::TransformationGroup> place = new Engine::TransformationGroup();
    place->SetTransformation(Math::TranslationMatrix(x, y, z));
    SmartPtr<QuadNode> quad = new QuadNode(size, size, color);
    quad->hudObject = hud;
    world_->AddChild(place);
    place->AddChild(quad);
    return quad;
  }

  // One frame of the level loop over the given viewports.
  void Frame(std::initializer_list<SmartPtr<Engine::Viewport>> viewports) {
    scene_->UpdateScene(1.0f / 60.0f);
    scene_->SetViewportCount(static_cast<std::uint32_t>(viewports.size()));
    std::uint32_t index = 0;
    for (const auto& viewport : viewports) {
      scene_->SetViewportIndex(index++);
      scene_->RenderViewport(camera_, viewport);
    }
  }

  SmartPtr<Engine::SceneGraph> scene_;
  SmartPtr<Engine::TransformationGroup> eye_;
  SmartPtr<Engine::TransformationGroup> world_;
  SmartPtr<Engine::Camera> camera_;
};

TEST_F(SceneGl, TwoViewportsClearTheirOwnHalvesAndTheOverlayCoversTheWindowOnce) {
  scene_->ClearBackBuffer(Math::Color(1, 1, 1, 1));
  AddQuad(0, 0, 0, 8, Math::Color(1, 0, 0, 1));
  // HUD space: pixels from the window centre; this lands in the left half.
  AddQuad(-50, 30, 0, 12, Math::Color(0, 0, 1, 1), true);
  SmartPtr<Engine::Viewport> left = new Engine::Viewport(0, 0, kWidth / 2, kHeight);
  SmartPtr<Engine::Viewport> right = new Engine::Viewport(kWidth / 2, 0, kWidth / 2, kHeight);
  left->SetClearColor(Math::Color(0, 1, 0, 1));
  right->SetClearColor(Math::Color(0, 0, 0, 1));
  Frame({left, right});
  const auto rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, 5, 5), kGreen);
  EXPECT_EQ(PixelAt(rgb, kWidth - 5, 5), 0u);
  // The world quad at each viewport's centre.
  EXPECT_EQ(PixelAt(rgb, kWidth / 4, kHeight / 2), kRed);
  EXPECT_EQ(PixelAt(rgb, 3 * kWidth / 4, kHeight / 2), kRed);
  // The overlay, drawn while the right viewport rendered, over the left one.
  EXPECT_EQ(PixelAt(rgb, kWidth / 2 - 50, kHeight / 2 + 30), kBlue);
  EXPECT_EQ(PixelAt(rgb, kWidth / 2 - 50, kHeight / 2 + 10), kGreen);

  Renderer::ViewportRect rect;
  renderer_->GetViewport(rect);
  EXPECT_EQ(rect.width, kWidth);
  Renderer::ScissorState scissor;
  renderer_->GetScissorState(scissor);
  EXPECT_FALSE(scissor.enabled);
}

TEST_F(SceneGl, BlendedItemsAreDrawnFarthestFirst) {
  // Submitted near first; the queue must put the far one underneath.
  AddQuad(0, 0, 10, 20, Math::Color(0, 1, 0, 0.5f));
  AddQuad(0, 0, -10, 20, Math::Color(1, 0, 0, 0.5f));
  SmartPtr<Engine::Viewport> all = new Engine::Viewport(0, 0, kWidth, kHeight);
  Frame({all});
  const std::uint32_t centre = PixelAt(ReadBack(), kWidth / 2, kHeight / 2);
  // red half over black, then green half over that: green dominates.
  EXPECT_NEAR(Channel(centre, 8), 127.0, 3.0);
  EXPECT_NEAR(Channel(centre, 16), 64.0, 3.0);
}

TEST_F(SceneGl, BackgroundUnderTheSceneAndScreenObjectsOnTop) {
  AddQuad(0, 0, 0, 10, Math::Color(1, 0, 0, 1));
  SmartPtr<Engine::Viewport> all = new Engine::Viewport(0, 0, kWidth, kHeight);
  all->SetClearColor(Math::Color(0, 0, 1, 1));
  // A name that cannot be read gives the loader's grey pattern.
  all->SetBackground("no such background.png");
  SmartPtr<Engine::TextRenderContext> panel = new Engine::TextRenderContext();
  panel->effect = Renderer::CreateTextEffect();
  panel->color = Math::Color(0, 1, 0, 1);
  panel->corners[0] = Math::Vector3D(0, 0, 0);
  panel->corners[1] = Math::Vector3D(20, 0, 0);
  panel->corners[2] = Math::Vector3D(20, 20, 0);
  panel->corners[3] = Math::Vector3D(0, 20, 0);
  Frame({all});
  scene_->GetRenderQueue().AddScreenObject(panel);
  scene_->GetRenderQueue().RenderScreenObjects();
  const auto rgb = ReadBack();
  const std::uint32_t corner = PixelAt(rgb, kWidth - 3, kHeight - 3);
  EXPECT_NE(corner, kBlue);  // the background covers the clear
  EXPECT_EQ(Channel(corner, 0), Channel(corner, 16));  // grey
  EXPECT_EQ(PixelAt(rgb, kWidth / 2, kHeight / 2), kRed);
  EXPECT_EQ(PixelAt(rgb, 5, 5), kGreen);
}

}  // namespace

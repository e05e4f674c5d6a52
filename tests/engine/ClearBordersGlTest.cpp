// Sprites kept to the pixels their texels may write, on the real renderer
// (Mesa under Xvfb): a frame of flames, clear around them, drawn through a
// scissor around the flames; a clear frame, and a sprite an opaque wall
// covers, drawn through an empty one. The frame must read back byte for
// byte what the render queue draws without the shortcut, whatever the
// sprite's size, place, flip and colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "tests/common/GlTestSupport.h"
#include "tests/engine/CameraSceneSupport.h"
#include "tests/engine/LeavesTestSupport.h"

namespace ClearBordersGlTest {

using Core::SmartPtr;

struct Sprite {
  int texture = 0;  // 0: the sheet, 1: the wall
  float x = 0, y = 0, z = 0, width = 0, height = 0;
  Math::Matrix4x4 textureMatrix;
  Math::Color color{1, 1, 1, 1};
};

class SpritesNode : public Engine::Node {
public:
  void Render(const Math::Frustum&) override { RenderSelf(); }
  void RenderTree() override { RenderSelf(); }
  void RenderSelf() override {
    for (const Sprite& s : sprites) {
      Engine::RenderQueue::GetCurrent()->SubmitSprite(
          false, textures[s.texture], s.color,
          Math::TranslationMatrix(s.x, s.y, s.z) * Math::ScaleMatrix(s.width, s.height, 1.0f), s.textureMatrix);
    }
  }
  std::vector<Sprite> sprites;
  SmartPtr<Renderer::ITexture> textures[2];
};

// The left frame of a sheet of two, 64 x 64 texels each: flames of every
// alpha low in the middle, clear around them. The right frame is clear.
std::uint32_t SheetTexel(int x, int y) {
  if (x >= 20 && x < 44 && y >= 40 && y < 58) {
    const auto alpha = static_cast<std::uint32_t>(1 + (x * 37 + y * 11) % 255);
    return 0xF0800000u | static_cast<std::uint32_t>(y * 4) << 8 | alpha;
  }
  return 0x30C0F000u;  // a colour no sample may show: its alpha is 0
}

Math::Matrix4x4 Frame(int frame, bool flipped) {
  const Math::Matrix4x4 pick =
      Math::TranslationMatrix(0.5f * static_cast<float>(frame), 0, 0) * Math::ScaleMatrix(0.5f, 1.0f, 1.0f);
  return flipped ? pick * Math::TranslationMatrix(1.0f, 0, 0) * Math::ScaleMatrix(-1.0f, 1.0f, 1.0f) : pick;
}

class ClearBordersGl : public HalvexTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LeavesTest::WritePng(folder_.Path("sheet.png"), 128, 64, SheetTexel));
    ASSERT_TRUE(LeavesTest::WriteSolidPng(folder_.Path("wall.png"), 16, 16, 0x406080FFu));
    EngineTest::MakeCameraScene(renderer_.Get(), scene_, eye_, camera_);
    node_ = new SpritesNode();
    node_->textures[0] = Renderer::GetTexture(Core::ToCoreString(folder_.Path("sheet.png")), true);
    node_->textures[1] = Renderer::GetTexture(Core::ToCoreString(folder_.Path("wall.png")), true);
    scene_->AddChild(node_);
  }
  void TearDown() override {
    node_.Reset();
    camera_.Reset();
    eye_.Reset();
    scene_.Reset();
    GlFixture::TearDown();
  }

  std::vector<std::uint8_t> Draw(bool shortcut) {
    Engine::RenderQueue& queue = scene_->GetRenderQueue();
    queue.SetHiddenAreaShortcut(shortcut);
    EngineTest::RenderWholeWindow(*scene_, camera_);
    queue.SetHiddenAreaShortcut(true);
    return ReadBack();
  }

  LeavesTest::TempFolder folder_;
  SmartPtr<Engine::SceneGraph> scene_;
  SmartPtr<Engine::TransformationGroup> eye_;
  SmartPtr<Engine::Camera> camera_;
  SmartPtr<SpritesNode> node_;
};

TEST_F(ClearBordersGl, SpritesKeptToThePixelsTheyMayWriteReadBackTheSamePixels) {
  // At z = 0 the window is about 83 units high, 1.16 pixels to the unit.
  struct Case {
    const char* what;
    std::vector<Sprite> sprites;
    int partsDraws;  // sprites drawn in parts, or -1 for any
  };
  const Sprite flames{0, 0, 0, 0, 90, 90, Frame(0, false)};
  Sprite flipped = flames;
  flipped.textureMatrix = Frame(0, true);
  flipped.x = 13.3f;
  flipped.y = -7.7f;
  Sprite tinted = flames;
  tinted.color = Math::Color(0.5f, 1.0f, 0.25f, 0.7f);
  tinted.width = 140;
  tinted.height = 60;
  Sprite clear = flames;
  clear.textureMatrix = Frame(1, false);
  Sprite nearer = flames;
  nearer.x = -30;
  nearer.z = 2;
  Sprite small = flames;
  small.width = small.height = 30;
  const Sprite wall{1, -20, -10, 1, 60, 40, Math::Matrix4x4()};
  const Case cases[] = {
      {"flames", {flames}, 1},
      {"flames flipped, off the centre", {flipped}, 1},
      {"flames tinted, stretched, half transparent", {tinted}, 1},
      {"a clear frame", {clear}, 1},
      {"two flames of one texture, one batch without the shortcut", {flames, nearer}, 2},
      {"flames too small to be worth it", {small}, 0},
      {"flames under a wall, and a wall over flames", {flames, wall, nearer}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    node_->sprites = c.sprites;
    const std::vector<std::uint8_t> whole = Draw(false);
    const std::uint64_t before = scene_->GetRenderQueue().GetHiddenAreaDraws();
    const std::vector<std::uint8_t> kept = Draw(true);
    const std::uint64_t partsDraws = scene_->GetRenderQueue().GetHiddenAreaDraws() - before;
    EXPECT_EQ(HalvexTest::BytesThatDiffer(whole, kept), 0u);
    if (c.partsDraws >= 0) {
      EXPECT_EQ(partsDraws, static_cast<std::uint64_t>(c.partsDraws));
    } else {
      EXPECT_GT(partsDraws, 0u);
    }
  }
  // The flames show at all: pixels other than the clear colour.
  node_->sprites = {flames};
  const std::vector<std::uint8_t> rgb = Draw(true);
  std::size_t shown = 0;
  for (int y = 0; y < HalvexTest::kGlHeight; ++y) {
    for (int x = 0; x < HalvexTest::kGlWidth; ++x) shown += PixelAt(rgb, x, y) != PixelAt(rgb, 0, 0);
  }
  EXPECT_GT(shown, 100u);

}

}  // namespace ClearBordersGlTest

// Batched sprite drawing on the real renderer (Mesa under Xvfb): the same
// scene drawn with batching on and off must read back byte for byte the
// same, whatever the sprites' turns, sizes, sub-pixel places, frames, flips,
// colours and textures, in the scene and over it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "tests/common/GlTestSupport.h"
#include "tests/engine/CameraSceneSupport.h"

namespace BatchGlTest {

using Core::SmartPtr;

// Submits a prepared list of sprites (their overlay flag, texture, colour
// and matrices) as the sprite nodes submit theirs.
class ItemsNode : public Engine::Node {
public:
  void Render(const Math::Frustum&) override { RenderSelf(); }
  void RenderTree() override { RenderSelf(); }
  void RenderSelf() override {
    for (const Engine::RenderItem& item : items) {
      Engine::RenderQueue::GetCurrent()->SubmitSprite(item.overlay != 0, item.texture, item.color, item.worldMatrix,
                                                      item.textureMatrix);
    }
  }
  std::vector<Engine::RenderItem> items;
};

// A small deterministic generator: the scene is the same in every run.
class Numbers {
public:
  float Next(float low, float high) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const float unit = static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
    return low + (high - low) * unit;
  }

private:
  std::uint64_t state_ = 12345;
};

class BatchGl : public HalvexTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EngineTest::MakeCameraScene(renderer_.Get(), scene_, eye_, camera_);
    items_ = new ItemsNode();
    scene_->AddChild(items_);
    // Two names that cannot be read: two textures of the loader's pattern.
    textures_[0] = Renderer::GetTexture("batch pattern a", false);
    textures_[1] = Renderer::GetTexture("batch pattern b", false);
  }
  void TearDown() override {
    textures_[0].Reset();
    textures_[1].Reset();
    items_.Reset();
    camera_.Reset();
    eye_.Reset();
    scene_.Reset();
    GlFixture::TearDown();
  }

  // count sprites; runs of one texture are runLength long (0: one texture).
  // Opaque ones hide what they cover, so the queue looks for hidden areas.
  void Fill(int count, int runLength, float pixelSize, bool overlay, bool opaque) {
    Numbers numbers;
    for (int i = 0; i < count; ++i) {
      Engine::RenderItem item;
      item.overlay = overlay ? 1 : 0;
      item.texture = textures_[runLength == 0 ? 0 : (i / runLength) % 2];
      const float extent = overlay ? 60.0f : 40.0f;
      const float x = numbers.Next(-extent, extent);
      const float y = numbers.Next(-extent * 0.75f, extent * 0.75f);
      const float z = std::floor(numbers.Next(0.0f, 4.0f)) - 2.0f;
      const float size = pixelSize > 0 ? pixelSize : numbers.Next(2.0f, 30.0f);
      const float turn = numbers.Next(0.0f, 360.0f);
      item.worldMatrix = Math::TranslationMatrix(x, y, z) * Math::RotationMatrixZ(turn) *
                         Math::ScaleMatrix(size, size * numbers.Next(0.5f, 1.5f), 1.0f);
      // A frame of a 4 x 4 sheet, sometimes flipped, sometimes the whole.
      const int kind = i % 4;
      if (kind == 1) {
        item.textureMatrix = Math::TranslationMatrix(0.25f * ((i / 16) % 4), 0.25f * ((i / 4) % 4), 0) *
                             Math::ScaleMatrix(0.25f, 0.25f, 1.0f);
      } else if (kind == 2) {
        item.textureMatrix = Math::TranslationMatrix(1.0f, 0, 0) * Math::ScaleMatrix(-1.0f, 1.0f, 1.0f);
      }
      item.color = Math::Color(numbers.Next(0.2f, 1.0f), numbers.Next(0.2f, 1.0f), numbers.Next(0.2f, 1.0f),
                               numbers.Next(0.1f, 1.0f));
      if (opaque) item.color.a = 1.0f;
      items_->items.push_back(item);
    }
  }

  std::vector<std::uint8_t> Draw(bool batching) {
    gl_->SetBatching(batching);
    EngineTest::RenderWholeWindow(*scene_, camera_);
    return ReadBack();
  }

  // Pixels of another colour than the bottom-left corner's (the clear colour).
  static std::size_t PixelsAwayFromTheClear(const std::vector<std::uint8_t>& rgb) {
    const std::uint32_t background = PixelAt(rgb, 0, 0);
    std::size_t count = 0;
    for (int y = 0; y < HalvexTest::kGlHeight; ++y) {
      for (int x = 0; x < HalvexTest::kGlWidth; ++x) count += PixelAt(rgb, x, y) != background;
    }
    return count;
  }

  SmartPtr<Engine::SceneGraph> scene_;
  SmartPtr<Engine::TransformationGroup> eye_;
  SmartPtr<Engine::Camera> camera_;
  SmartPtr<ItemsNode> items_;
  SmartPtr<Renderer::ITexture> textures_[2];
};

TEST_F(BatchGl, BatchedScenesReadBackTheSamePixelsAsOneDrawPerSprite) {
  struct Case {
    const char* what;
    int count;
    int runLength;
    float pixelSize;
    bool overlay;
    bool opaque;
  };
  const Case cases[] = {
      {"one texture, turned, sized, framed", 400, 0, 0.0f, false, false},
      {"runs of two textures", 400, 7, 0.0f, false, false},
      {"one-unit sprites", 2000, 0, 1.0f, false, false},
      {"over the scene in pixel space", 300, 5, 0.0f, true, false},
      {"opaque, hiding one another", 400, 7, 0.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items_->items.clear();
    Fill(c.count, c.runLength, c.pixelSize, c.overlay, c.opaque);
    const std::vector<std::uint8_t> single = Draw(false);
    const std::vector<std::uint8_t> batched = Draw(true);
    EXPECT_GT(PixelsAwayFromTheClear(single), static_cast<std::size_t>(HalvexTest::kGlWidth * 4));
    EXPECT_EQ(HalvexTest::BytesThatDiffer(single, batched), 0u);
  }
  gl_->SetBatching(true);
}

}  // namespace BatchGlTest

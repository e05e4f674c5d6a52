// The real game's frames with the renderer's batching on and off: every
// stage's first frame, and one a few updates later, must read back byte for
// byte the same. Two sessions from the same seed play the same frames.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Core_Random.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_MyGame.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "tools/screenshot/Tools_Screenshot.h"

namespace BatchedFramesTest {

using Tools::Image;

constexpr int kLaterFrame = 10;

std::size_t PixelsThatDiffer(const Image& a, const Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return static_cast<std::size_t>(-1);
  std::size_t count = 0;
  for (std::uint32_t y = 0; y < a.Height(); ++y) {
    for (std::uint32_t x = 0; x < a.Width(); ++x) {
      const Tools::Rgba p = a.At(x, y);
      const Tools::Rgba q = b.At(x, y);
      count += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
    }
  }
  return count;
}

// Each level's first frame and its frame kLaterFrame updates in.
std::vector<Image> PlayEveryLevel(bool batching) {
  std::vector<Image> pictures;
  Core::SeedRand(1);
  Tools::ScreenshotSession session;
  EXPECT_TRUE(session.Ready()) << session.Error();
  if (!session.Ready()) return pictures;
  auto* gl = dynamic_cast<Renderer::OGLRenderer*>(session.Game()->GetRenderer());
  EXPECT_NE(gl, nullptr);
  if (!gl) return pictures;
  gl->SetBatching(batching);
  for (std::uint32_t level = 0; level < Brenlow::kLevelCount; ++level) {
    pictures.push_back(session.Take(level, 1));
    pictures.push_back(session.Run(kLaterFrame - 1));
  }
  gl->SetBatching(true);
  return pictures;
}

TEST(BatchedFrames, EveryStageDrawsTheSamePixelsWithAndWithoutBatching) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const std::vector<Image> single = PlayEveryLevel(false);
  const std::vector<Image> batched = PlayEveryLevel(true);
  ASSERT_EQ(single.size(), 2u * Brenlow::kLevelCount);
  ASSERT_EQ(batched.size(), single.size());
  for (std::size_t i = 0; i < single.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i / 2) + (i % 2 ? ", later frame" : ", first frame"));
    ASSERT_EQ(single[i].Width(), 1024u);
    EXPECT_EQ(PixelsThatDiffer(single[i], batched[i]), 0u);
  }
}

}  // namespace BatchedFramesTest

// The real game's frames with the renderer's batching on and off, with
// its fill shortcuts (mipmaps skipped on draws that never shrink them,
// textures of one colour drawn as that colour, blending off for opaque
// fragments, replace for textures modulated by white, the depth test off
// where every fragment passes it, the alpha test off where it drops only
// what blending hides, textures that are only handed on fetched by a
// fragment program, clears flushed only after light drawing) on and
// off, and with the render queue's shortcut (a big sprite not filled where
// later opaque sprites cover it) on and off: every stage's first frame,
// and one a few updates later, must read back byte for byte the same. Two
// sessions from the same seed play the same frames.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Core_Random.h"
#include "engine/Engine_RenderQueue.h"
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

struct Drawing {
  bool batching = true;
  bool fillShortcuts = true;
  bool hiddenAreas = true;
};

// Each level's first frame and its frame kLaterFrame updates in.
std::vector<Image> PlayEveryLevel(Drawing drawing) {
  std::vector<Image> pictures;
  Core::SeedRand(1);
  Tools::ScreenshotSession session;
  EXPECT_TRUE(session.Ready()) << session.Error();
  if (!session.Ready()) return pictures;
  auto* gl = dynamic_cast<Renderer::OGLRenderer*>(session.Game()->GetRenderer());
  EXPECT_NE(gl, nullptr);
  if (!gl) return pictures;
  gl->SetBatching(drawing.batching);
  std::array<std::uint64_t, Renderer::kShortcutCount> taken{};
  Renderer::ForEachShortcut([&](Renderer::Shortcut shortcut) {
    gl->SetShortcut(shortcut, drawing.fillShortcuts);
    taken[static_cast<std::size_t>(shortcut)] = gl->GetShortcutCount(shortcut);
  });
  const std::uint64_t heldClearsSent = gl->GetHeldClearsSent();
  Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent();
  EXPECT_NE(queue, nullptr);
  if (!queue) return pictures;
  queue->SetHiddenAreaShortcut(drawing.hiddenAreas);
  const std::uint64_t hiddenAreaDraws = queue->GetHiddenAreaDraws();
  for (std::uint32_t level = 0; level < Brenlow::kLevelCount; ++level) {
    pictures.push_back(session.Take(level, 1));
    pictures.push_back(session.Run(kLaterFrame - 1));
  }
  // The shortcuts are taken in the game's frames, or the comparison says
  // nothing.
  const auto takenSince = [&](Renderer::Shortcut shortcut) {
    return gl->GetShortcutCount(shortcut) - taken[static_cast<std::size_t>(shortcut)];
  };
  Renderer::ForEachShortcut([&](Renderer::Shortcut shortcut) {
    if (shortcut == Renderer::Shortcut::kLightFlush) return;  // below
    EXPECT_EQ(takenSince(shortcut) > 0, drawing.fillShortcuts) << "shortcut " << static_cast<int>(shortcut);
  });
  EXPECT_EQ(queue->GetHiddenAreaDraws() > hiddenAreaDraws, drawing.hiddenAreas);
  // No frame of the game reads the depth or stencil buffer once its depth
  // tests go out off: the held clears are never sent.
  EXPECT_EQ(gl->GetHeldClearsSent(), heldClearsSent);
  // Every frame of the game fills the window, so no clear is flushed at
  // once but one that follows no drawing at all.
  if (drawing.fillShortcuts) {
    EXPECT_LE(takenSince(Renderer::Shortcut::kLightFlush), 1u);
  }
  queue->SetHiddenAreaShortcut(true);
  gl->SetBatching(true);
  Renderer::ForEachShortcut([&](Renderer::Shortcut shortcut) { gl->SetShortcut(shortcut, true); });
  return pictures;
}

// Every shortcut on, as the game draws: the pictures each test holds its
// variant to. Two sessions from the same seed play the same frames, so the
// suite's tests share one session of them.
const std::vector<Image>& EveryShortcutOn() {
  static const std::vector<Image> pictures = PlayEveryLevel({true, true, true});
  return pictures;
}

void ExpectSamePixels(const std::vector<Image>& expected, const std::vector<Image>& actual) {
  ASSERT_EQ(expected.size(), 2u * Brenlow::kLevelCount);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i / 2) + (i % 2 ? ", later frame" : ", first frame"));
    ASSERT_EQ(expected[i].Width(), 1024u);
    EXPECT_EQ(PixelsThatDiffer(expected[i], actual[i]), 0u);
  }
}

TEST(BatchedFrames, EveryStageDrawsTheSamePixelsWithAndWithoutBatching) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ExpectSamePixels(PlayEveryLevel({false, true}), EveryShortcutOn());
}

TEST(BatchedFrames, EveryStageDrawsTheSamePixelsWithAndWithoutTheFillShortcuts) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ExpectSamePixels(PlayEveryLevel({true, false}), EveryShortcutOn());
}

TEST(BatchedFrames, EveryStageDrawsTheSamePixelsWithAndWithoutFillingHiddenAreas) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ExpectSamePixels(PlayEveryLevel({true, true, false}), EveryShortcutOn());
}

}  // namespace BatchedFramesTest

// Where a picture's texels are clear, as the render queue asks it to keep a
// sprite to the pixels it may write. A rectangle drawn too small shows as a
// flame cut off at a scissor's edge; so every case checks, sample by
// sample, that no linear sample outside the rectangle found reads a texel
// of alpha other than 0 at any level the draw may reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/Renderer_AlphaCells.h"

namespace {

using Renderer::AlphaCells;
using Renderer::TexelRect;

// One level: width x height RGBA texels, rows as OpenGL takes them.
struct Level {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t AlphaAt(std::int64_t x, std::int64_t y) const {
    x = std::clamp<std::int64_t>(x, 0, width - 1);  // edges clamped
    y = std::clamp<std::int64_t>(y, 0, height - 1);
    return rgba[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4 + 3];
  }
};

// Level 0 from the alpha function, the levels after it halved by 2 x 2
// means (the last texel of an odd side folded into its neighbour), down to
// 1 x 1.
template <class Alpha>
std::vector<Level> MakeChain(std::uint32_t width, std::uint32_t height, Alpha alpha) {
  std::vector<Level> chain(1);
  chain[0].width = width;
  chain[0].height = height;
  chain[0].rgba.assign(static_cast<std::size_t>(width) * height * 4, 200);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) chain[0].rgba[(y * width + x) * 4 + 3] = alpha(x, y);
  }
  while (chain.back().width > 1 || chain.back().height > 1) {
    const Level& from = chain.back();
    Level next;
    next.width = std::max(1u, from.width / 2);
    next.height = std::max(1u, from.height / 2);
    next.rgba.assign(static_cast<std::size_t>(next.width) * next.height * 4, 200);
    for (std::uint32_t y = 0; y < next.height; ++y) {
      for (std::uint32_t x = 0; x < next.width; ++x) {
        int sum = 0, count = 0;
        for (std::uint32_t fy = y * 2; fy < std::min(from.height, y * 2 + 2 + (y + 1 == next.height)); ++fy) {
          for (std::uint32_t fx = x * 2; fx < std::min(from.width, x * 2 + 2 + (x + 1 == next.width)); ++fx) {
            sum += from.AlphaAt(fx, fy);
            ++count;
          }
        }
        next.rgba[(y * next.width + x) * 4 + 3] = static_cast<std::uint8_t>(sum / count);
      }
    }
    chain.push_back(std::move(next));
  }
  return chain;
}

AlphaCells CellsOf(const std::vector<Level>& chain) {
  AlphaCells cells;
  for (const Level& level : chain) cells.AddLevel(level.rgba.data(), level.width, level.height);
  return cells;
}

// Whether a linear sample at (s, t) of the level reads a texel of alpha
// other than 0.
bool SampleReadsWritten(const Level& level, double s, double t) {
  const auto x = static_cast<std::int64_t>(std::floor(s * level.width - 0.5));
  const auto y = static_cast<std::int64_t>(std::floor(t * level.height - 0.5));
  return level.AlphaAt(x, y) || level.AlphaAt(x + 1, y) || level.AlphaAt(x, y + 1) || level.AlphaAt(x + 1, y + 1);
}

bool Inside(const TexelRect& r, double s, double t) { return s >= r.s0 && s <= r.s1 && t >= r.t0 && t <= r.t1; }

TEST(AlphaCells, NoSampleOutsideTheWrittenRectangleReadsATexelThatIsNotClear) {
  // A 256 x 128 sheet of 2 x 2 frames (128 x 64 each): a flame low in the
  // first, one on the right edge of the second (so its neighbour's samples
  // reach it), none in the third, the fourth written but at its edges.
  const auto sheet = [](std::uint32_t x, std::uint32_t y) -> std::uint8_t {
    if (x >= 24 && x < 56 && y >= 8 && y < 24) return static_cast<std::uint8_t>(1 + (x * 7 + y) % 255);
    if (x == 255 && y >= 20 && y < 40) return 1;
    if (x >= 150 && x < 250 && y >= 80 && y < 120) return 255;
    return 0;
  };
  const std::vector<Level> chain = MakeChain(256, 128, sheet);
  const AlphaCells cells = CellsOf(chain);
  EXPECT_TRUE(cells.HasClearCells());
  struct Case {
    const char* what;
    TexelRect within;
    float pixelsAcross;
    bool empty;
    bool narrower;  // than the frame, on some side
  };
  const Case cases[] = {
      {"the first frame, drawn at its size", {0, 0, 0.5f, 0.5f}, 64, false, true},
      {"the first frame, drawn large", {0, 0, 0.5f, 0.5f}, 600, false, true},
      {"the first frame, drawn at a third of its size (the fourth's flame in reach)", {0, 0, 0.5f, 0.5f}, 22, false,
       false},
      {"the second frame, its flame on the far edge", {0.5f, 0, 1, 0.5f}, 64, false, true},
      {"the third frame, clear", {0, 0.5f, 0.5f, 1}, 64, true, true},
      {"the fourth frame, written away from its edges", {0.5f, 0.5f, 1, 1}, 64, false, true},
      {"the whole sheet, clear along its top", {0, 0, 1, 1}, 128, false, true},
      {"a strip off the first frame's flame", {0.35f, 0.0f, 0.5f, 0.5f}, 16, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TexelRect written;
    ASSERT_TRUE(cells.FindWritten(c.within, c.pixelsAcross, written));
    EXPECT_EQ(written.Empty(), c.empty);
    if (!written.Empty()) {
      EXPECT_GE(written.s0, c.within.s0);
      EXPECT_LE(written.s1, c.within.s1);
      EXPECT_GE(written.t0, c.within.t0);
      EXPECT_LE(written.t1, c.within.t1);
      const bool narrower = written.s0 > c.within.s0 || written.s1 < c.within.s1 || written.t0 > c.within.t0 ||
                            written.t1 < c.within.t1;
      EXPECT_EQ(narrower, c.narrower);
    }
    const std::uint32_t lastLevel = std::min<std::uint32_t>(cells.LastLevelRead(c.within, c.pixelsAcross),
                                                            static_cast<std::uint32_t>(chain.size() - 1));
    // Samples over the rectangle, a little finer than its texels.
    int outside = 0;
    for (int j = 0; j <= 200; ++j) {
      for (int i = 0; i <= 200; ++i) {
        const double s = c.within.s0 + (c.within.s1 - c.within.s0) * i / 200.0;
        const double t = c.within.t0 + (c.within.t1 - c.within.t0) * j / 200.0;
        if (!written.Empty() && Inside(written, s, t)) continue;
        ++outside;
        for (std::uint32_t l = 0; l <= lastLevel; ++l) {
          ASSERT_FALSE(SampleReadsWritten(chain[l], s, t)) << "level " << l << " at " << s << ", " << t;
        }
      }
    }
    if (c.narrower) {
      EXPECT_GT(outside, 0);
    }
  }
}

TEST(AlphaCells, ADrawTooSmallForTheLevelsOrAnEmptyRectangleIsNotAnswered) {
  const std::vector<Level> chain = MakeChain(64, 64, [](std::uint32_t x, std::uint32_t) -> std::uint8_t {
    return x < 8 ? 255 : 0;
  });
  AlphaCells levelZeroOnly;
  levelZeroOnly.AddLevel(chain[0].rgba.data(), chain[0].width, chain[0].height);
  AlphaCells partOfTheChain;
  for (int l = 0; l < 3; ++l) partOfTheChain.AddLevel(chain[l].rgba.data(), chain[l].width, chain[l].height);
  TexelRect written;
  // A texture of one level is read at it however small the draw.
  EXPECT_TRUE(levelZeroOnly.FindWritten({0, 0, 1, 1}, 2, written));
  EXPECT_FALSE(written.Empty());
  EXPECT_LT(written.s1, 0.5f);
  // Four texels a pixel reach the third level and the one after it, which
  // this chain lacks.
  EXPECT_TRUE(partOfTheChain.FindWritten({0, 0, 1, 1}, 64, written));
  EXPECT_FALSE(partOfTheChain.FindWritten({0, 0, 1, 1}, 16, written));
  EXPECT_FALSE(partOfTheChain.FindWritten({0.5f, 0, 0.5f, 1}, 64, written));
  EXPECT_FALSE(partOfTheChain.FindWritten({0, 0, 1, 1}, 0.5f, written));
  EXPECT_FALSE(partOfTheChain.FindWritten({0, 0, 1e9f, 1}, 64, written));
  // No clear cell at all.
  AlphaCells opaque = CellsOf(MakeChain(20, 20, [](std::uint32_t, std::uint32_t) -> std::uint8_t { return 9; }));
  EXPECT_FALSE(opaque.HasClearCells());
}

}  // namespace

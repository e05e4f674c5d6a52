// The depth pass shortcut's test of a draw's corners settles most draws by
// a bound worked out in float; it must answer exactly as the plain test of
// every corner in double does, above all where the corners lie a rounding
// step either side of the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "math/Math_Wide.h"
#include "renderer/opengl/Internal_FillShortcuts.h"

namespace RendererDepthsWithinTest {

using Limits = std::numeric_limits<float>;

// Every corner: w above zero, w and z finite, the window depth within.
bool EachCornerWithin(const std::vector<float>& positions, double nearest, double farthest, double limit) {
  for (std::size_t i = 0; i + 4 <= positions.size(); i += 4) {
    const double z = positions[i + 2];
    const double w = positions[i + 3];
    if (!(w > 0.0) || !std::isfinite(w) || !std::isfinite(z)) return false;
    if (!(nearest + (z / w * 0.5 + 0.5) * (farthest - nearest) <= limit)) return false;
  }
  return true;
}

struct Range {
  double nearest, farthest, limit;
};

// The depth ranges and limits met: the usual one, a narrowed one, one
// turned round (farthest before nearest) and one of no width.
const Range kRanges[] = {
    {0.0, 1.0, 1.0 - 2.0 / 65535.0},
    {0.25, 0.75, 0.4 - 2.0 / 65535.0},
    {1.0, 0.0, 1.0 - 2.0 / 65535.0},
    {0.5, 0.5, 0.5},
};

// The look a batch gathers as it makes its corners: z and w of four in the
// lanes (the corners past the last four one at a time).
Renderer::DepthLook LookFromLanes(const std::vector<float>& positions) {
  using Math::Float4;
  Renderer::DepthLook look;
  const std::size_t count = positions.size() / 4;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const float* p = positions.data() + i * 4;
    look.AddFour(Float4::Set(p[2], p[6], p[10], p[14]), Float4::Set(p[3], p[7], p[11], p[15]));
  }
  for (; i < count; ++i) look.AddFour(Float4::Splat(positions[i * 4 + 2]), Float4::Splat(positions[i * 4 + 3]));
  return look;
}

// Read back and gathered from the lanes, against every corner in double.
void Check(const std::vector<float>& positions, const Range& range, int& within, int& beyond) {
  const bool expected = EachCornerWithin(positions, range.nearest, range.farthest, range.limit);
  (expected ? within : beyond) += 1;
  const std::size_t count = positions.size() / 4;
  const Renderer::DepthLook look = LookFromLanes(positions);
  for (const Renderer::DepthLook* given : {static_cast<const Renderer::DepthLook*>(nullptr), &look}) {
    ASSERT_EQ(Renderer::DepthsWithin(positions.data(), count, range.nearest, range.farthest, range.limit, given),
              expected)
        << (given ? "gathered" : "read back") << ", nearest " << range.nearest << ", farthest " << range.farthest
        << ", corners " << count << ", z of the last " << positions[positions.size() - 2] << ", w "
        << positions.back();
  }
}

// One corner swept across the limit a float step at a time, among corners
// well within, alone, in a group of four and in the corners after the
// groups of four.
TEST(RendererDepthsWithin, AnswersAsEveryCornerInDoubleDoesAtTheLimit) {
  int within = 0, beyond = 0;
  for (const Range& range : kRanges) {
    for (const float w : {1.0f, 3.7f, 1.0e-3f, 2.0e-38f, 1.0e30f}) {
      // z of a window depth at the limit, then the floats either side.
      const double width = range.farthest - range.nearest;
      const double ndc = width == 0.0 ? 0.9 : (2.0 * (range.limit - range.nearest) / width - 1.0);
      float z = static_cast<float>(ndc * w);
      for (int step = 0; step < 40; ++step) z = std::nextafter(z, -Limits::infinity());
      for (int step = 0; step < 80; ++step, z = std::nextafter(z, Limits::infinity())) {
        for (const std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{6}}) {
          std::vector<float> positions;
          for (std::size_t k = 0; k < before; ++k) {
            // Nearer than the corner swept in the usual range.
            const float inFront[4] = {0.5f, -0.5f, -0.5f * w, w};
            positions.insert(positions.end(), inFront, inFront + 4);
          }
          const float swept[4] = {0.0f, 0.0f, z, w};
          positions.insert(positions.end(), swept, swept + 4);
          Check(positions, range, within, beyond);
        }
      }
    }
  }
  // The sweep met both answers.
  EXPECT_GT(within, 1000);
  EXPECT_GT(beyond, 1000);
}

TEST(RendererDepthsWithin, ACornerThatCannotBeBoundedFailsTheDrawWhereverItStands) {
  const volatile float nan = Limits::quiet_NaN();
  const volatile float infinity = Limits::infinity();
  const float bad[][2] = {{0.0f, 0.0f},      {0.0f, -0.0f}, {0.0f, -1.0f},    {0.0f, infinity},
                          {0.0f, nan},       {nan, 1.0f},   {infinity, 1.0f}, {-infinity, 1.0f},
                          {1.0e30f, 1.0e-30f}};
  int within = 0, beyond = 0;
  for (const Range& range : kRanges) {
    for (const auto& zw : bad) {
      for (const std::size_t count : {std::size_t{1}, std::size_t{4}, std::size_t{6}}) {
        for (std::size_t at = 0; at < count; ++at) {
          std::vector<float> positions;
          for (std::size_t k = 0; k < count; ++k) {
            const float good[4] = {0.0f, 0.0f, -0.5f, 1.0f};
            const float odd[4] = {0.0f, 0.0f, zw[0], zw[1]};
            positions.insert(positions.end(), k == at ? odd : good, (k == at ? odd : good) + 4);
          }
          Check(positions, range, within, beyond);
        }
      }
    }
  }
  EXPECT_GT(beyond, 0);
  // No corners at all: nothing to fail.
  EXPECT_TRUE(Renderer::DepthsWithin(nullptr, 0, 0.0, 1.0, 0.5));
}

}  // namespace RendererDepthsWithinTest

#include "renderer/Renderer_AlphaCells.h"

#include <algorithm>
#include <cmath>

namespace Renderer {

void AlphaCells::AddLevel(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height) {
  Level level;
  level.width = width;
  level.height = height;
  level.cell = std::max<std::uint32_t>(1, kBaseCell >> std::min<std::size_t>(levels_.size(), 31));
  level.columns = (width + level.cell - 1) / level.cell;
  level.rows = (height + level.cell - 1) / level.cell;
  level.written.assign(static_cast<std::size_t>(level.columns) * level.rows, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
    std::uint8_t* cells = level.written.data() + static_cast<std::size_t>(y / level.cell) * level.columns;
    for (std::uint32_t x = 0; x < width; ++x) {
      if (row[x * 4 + 3] != 0) cells[x / level.cell] = 1;
    }
  }
  if (levels_.empty()) {
    anyClear_ = std::find(level.written.begin(), level.written.end(), 0) != level.written.end();
  }
  levels_.push_back(std::move(level));
}

std::uint32_t AlphaCells::LastLevelRead(const TexelRect& within, float pixelsAcross) const {
  if (levels_.empty()) return 0;
  const double texels = std::max((static_cast<double>(within.s1) - within.s0) * levels_[0].width,
                                 (static_cast<double>(within.t1) - within.t0) * levels_[0].height);
  // Texels per pixel: the level of detail is its base-2 logarithm, and a
  // linear blend of levels reads the one after it too.
  const double perPixel = texels / std::max(1.0, static_cast<double>(pixelsAcross));
  const double lod = perPixel > 1.0 ? std::ceil(std::log2(perPixel)) : 0.0;
  return static_cast<std::uint32_t>(std::min(lod, 62.0)) + 1;
}

bool AlphaCells::FindWritten(const TexelRect& within, float pixelsAcross, TexelRect& written) const {
  if (!(within.s0 < within.s1 && within.t0 < within.t1)) return false;
  // Coordinates far outside the texture would overflow the texel numbers.
  if (!(within.s0 > -1e6f && within.s1 < 1e6f && within.t0 > -1e6f && within.t1 < 1e6f)) return false;
  if (!(pixelsAcross >= 1.0f)) return false;
  std::uint32_t lastLevel = LastLevelRead(within, pixelsAcross);
  // A texture of one level is read at that level only, however small the
  // draw.
  if (levels_.size() == 1) lastLevel = 0;
  if (lastLevel >= levels_.size()) return false;
  bool any = false;
  double s0 = 0, s1 = 0, t0 = 0, t1 = 0;
  for (std::uint32_t l = 0; l <= lastLevel; ++l) {
    const Level& level = levels_[l];
    if (level.width == 0 || level.height == 0) continue;
    const double w = level.width, h = level.height;
    // The texels a linear sample in the rectangle may read: one more on
    // each side, clamped to the edge texels.
    const auto clampTexel = [](double v, std::uint32_t size) {
      return static_cast<std::int64_t>(std::clamp(v, 0.0, static_cast<double>(size - 1)));
    };
    const std::int64_t x0 = clampTexel(std::floor(within.s0 * w) - 1, level.width);
    const std::int64_t x1 = clampTexel(std::ceil(within.s1 * w) + 1, level.width);
    const std::int64_t y0 = clampTexel(std::floor(within.t0 * h) - 1, level.height);
    const std::int64_t y1 = clampTexel(std::ceil(within.t1 * h) + 1, level.height);
    const std::int64_t c0 = x0 / level.cell, c1 = x1 / level.cell;
    const std::int64_t r0 = y0 / level.cell, r1 = y1 / level.cell;
    std::int64_t minC = c1 + 1, maxC = -1, minR = r1 + 1, maxR = -1;
    for (std::int64_t r = r0; r <= r1; ++r) {
      const std::uint8_t* cells = level.written.data() + static_cast<std::size_t>(r) * level.columns;
      for (std::int64_t c = c0; c <= c1; ++c) {
        if (!cells[c]) continue;
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
      }
    }
    if (maxC < 0) continue;
    // A sample reads a texel of these cells only within a texel of them.
    const double ls0 = (static_cast<double>(minC * level.cell) - 1.0) / w;
    const double ls1 = (static_cast<double>((maxC + 1) * level.cell) + 1.0) / w;
    const double lt0 = (static_cast<double>(minR * level.cell) - 1.0) / h;
    const double lt1 = (static_cast<double>((maxR + 1) * level.cell) + 1.0) / h;
    if (!any) {
      s0 = ls0, s1 = ls1, t0 = lt0, t1 = lt1;
      any = true;
    } else {
      s0 = std::min(s0, ls0), s1 = std::max(s1, ls1), t0 = std::min(t0, lt0), t1 = std::max(t1, lt1);
    }
  }
  written = TexelRect{};
  if (!any) return true;
  // Texels at the clamped edge are read by every sample beyond it.
  if (s0 <= 0.0) s0 = within.s0;
  if (s1 >= 1.0) s1 = within.s1;
  if (t0 <= 0.0) t0 = within.t0;
  if (t1 >= 1.0) t1 = within.t1;
  written.s0 = static_cast<float>(std::max<double>(s0, within.s0));
  written.s1 = static_cast<float>(std::min<double>(s1, within.s1));
  written.t0 = static_cast<float>(std::max<double>(t0, within.t0));
  written.t1 = static_cast<float>(std::min<double>(t1, within.t1));
  return true;
}

}  // namespace Renderer

#include "tools/resources/Tools_WallOutline.h"

#include <algorithm>
#include <cmath>

namespace Tools {

namespace {

constexpr std::uint32_t kGroundId = 1;
constexpr std::uint32_t kWallId = 0;
constexpr std::uint32_t kNicheRoofId = 2;

std::vector<double> SortedUnique(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

StaticSegment Segment(double x0, double y0, double x1, double y1, std::uint32_t id) {
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1), 0.0f, id};
}

// Whether a wire stands under the roof [left, right] x roofY, within the
// roof's width and less than the widest niche below it.
bool HoldsWire(const WallLayout& layout, double left, double right, double roofY) {
  return std::any_of(layout.wires.begin(), layout.wires.end(), [&](const WallLayout::Spot& w) {
    return w.x > left && w.x < right && w.y < roofY && w.y > roofY - kNicheMaxWidth;
  });
}

}  // namespace

bool WallBlockFromSprite(float x, float y, float scaleX, float scaleY, float rotationDegrees, float pictureSide,
                         WallBlock& out) {
  const double quarterTurns = rotationDegrees / 90.0;
  const double whole = std::round(quarterTurns);
  if (!std::isfinite(quarterTurns) || std::fabs(quarterTurns - whole) > 1e-6) return false;
  const bool sideways = static_cast<long long>(std::fabs(whole)) % 2 == 1;
  const float hx = pictureSide * 0.5f * std::fabs(scaleX);
  const float hy = pictureSide * 0.5f * std::fabs(scaleY);
  out = {x, y, sideways ? hy : hx, sideways ? hx : hy};
  return true;
}

std::vector<StaticSegment> OutlineWalls(const WallLayout& layout) {
  const double bottom = layout.bandBottom, top = layout.bandTop;
  std::vector<double> xs, ys{bottom, top};
  for (const WallBlock& b : layout.blocks) {
    xs.push_back(static_cast<double>(b.centreX) - b.halfWidth);
    xs.push_back(static_cast<double>(b.centreX) + b.halfWidth);
    ys.push_back(std::clamp(static_cast<double>(b.centreY) - b.halfHeight, bottom, top));
    ys.push_back(std::clamp(static_cast<double>(b.centreY) + b.halfHeight, bottom, top));
  }
  xs = SortedUnique(std::move(xs));
  ys = SortedUnique(std::move(ys));

  // Solid cells of the grid the block edges make; cells outside the band
  // (and outside the grid) are empty.
  const std::size_t columns = xs.empty() ? 0 : xs.size() - 1;
  const std::size_t rows = ys.empty() ? 0 : ys.size() - 1;
  std::vector<bool> solid(columns * rows, false);
  for (std::size_t j = 0; j < rows; ++j) {
    const double cy = (ys[j] + ys[j + 1]) * 0.5;
    if (cy < bottom || cy > top) continue;
    for (std::size_t i = 0; i < columns; ++i) {
      const double cx = (xs[i] + xs[i + 1]) * 0.5;
      for (const WallBlock& b : layout.blocks) {
        if (std::fabs(cx - b.centreX) < b.halfWidth && std::fabs(cy - b.centreY) < b.halfHeight) {
          solid[j * columns + i] = true;
          break;
        }
      }
    }
  }
  auto at = [&](std::ptrdiff_t i, std::ptrdiff_t j) {
    return i >= 0 && j >= 0 && static_cast<std::size_t>(i) < columns && static_cast<std::size_t>(j) < rows &&
           solid[static_cast<std::size_t>(j) * columns + static_cast<std::size_t>(i)];
  };

  std::vector<StaticSegment> out;
  // Horizontal lines: runs of cells with solid below and empty above are
  // tops (left to right); the reverse are bottoms (right to left).
  for (std::size_t j = 0; j < ys.size(); ++j) {
    if (ys[j] == bottom || ys[j] == top) continue;
    const auto jj = static_cast<std::ptrdiff_t>(j);
    for (int kind = 0; kind < 2; ++kind) {
      std::size_t i = 0;
      while (i < columns) {
        auto face = [&](std::size_t c) {
          const bool below = at(static_cast<std::ptrdiff_t>(c), jj - 1), above = at(static_cast<std::ptrdiff_t>(c), jj);
          return kind == 0 ? (below && !above) : (above && !below);
        };
        if (!face(i)) {
          ++i;
          continue;
        }
        std::size_t end = i;
        while (end < columns && face(end)) ++end;
        if (kind == 0) {
          out.push_back(Segment(xs[i], ys[j], xs[end], ys[j], kGroundId));
        } else {
          // Walled on both sides, and solid from the roof up to the band's
          // top: a niche in the ceiling, not the underside of a platform.
          bool ceiling = true;
          for (std::size_t r = j; r < rows && ceiling; ++r) ceiling = at(static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(r));
          const bool niche = ceiling && at(static_cast<std::ptrdiff_t>(i) - 1, jj - 1) &&
                             at(static_cast<std::ptrdiff_t>(end), jj - 1) && xs[end] - xs[i] <= kNicheMaxWidth &&
                             HoldsWire(layout, xs[i], xs[end], ys[j]);
          out.push_back(Segment(xs[end], ys[j], xs[i], ys[j], niche ? kNicheRoofId : kWallId));
        }
        i = end;
      }
    }
  }
  // Vertical lines: solid on the left is a right face (top to bottom), solid
  // on the right a left face (bottom to top).
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const auto ii = static_cast<std::ptrdiff_t>(i);
    for (int kind = 0; kind < 2; ++kind) {
      std::size_t j = 0;
      while (j < rows) {
        auto face = [&](std::size_t r) {
          const bool left = at(ii - 1, static_cast<std::ptrdiff_t>(r)), right = at(ii, static_cast<std::ptrdiff_t>(r));
          return kind == 0 ? (left && !right) : (right && !left);
        };
        if (!face(j)) {
          ++j;
          continue;
        }
        std::size_t end = j;
        while (end < rows && face(end)) ++end;
        if (kind == 0) {
          out.push_back(Segment(xs[i], ys[end], xs[i], ys[j], kWallId));
        } else {
          out.push_back(Segment(xs[i], ys[j], xs[i], ys[end], kWallId));
        }
        j = end;
      }
    }
  }
  for (StaticSegment ledge : layout.ledges) {
    ledge.userId = kGroundId;
    out.push_back(ledge);
  }
  return out;
}

void WallOutlineGeometry::SetLayout(int levelIndex, WallLayout layout) { layouts_[levelIndex] = std::move(layout); }

bool WallOutlineGeometry::PlayLayer(int levelIndex, std::vector<StaticSegment>& segments,
                                    std::vector<StaticCircle>& circles, std::string& error) const {
  const auto found = layouts_.find(levelIndex);
  if (found == layouts_.end()) {
    error = "no wall layout for level " + std::to_string(levelIndex);
    return false;
  }
  segments = OutlineWalls(found->second);
  circles.clear();
  return true;
}

}  // namespace Tools

#include "engine/Internal_HiddenAreas.h"

#include <algorithm>
#include <cmath>

#include "renderer/Renderer_State.h"

namespace Engine {
namespace Internal {

namespace {

struct WindowCorner {
  double x = 0, y = 0;
};

// How far apart, in pixels, two corners may lie and still count as one
// edge square to the window.
constexpr double kSquareTolerance = 1.0 / 64.0;
// Depths this close to the near or far plane count as cut, and window
// depths this close to the cleared far value as failing the depth test:
// two steps of a 16-bit depth buffer. The stages' perspective camera puts
// the sprites' depths within 1e-4 of the far value.
constexpr double kDepthMargin = 2.0 / 65535.0;

bool Near(double a, double b) { return std::fabs(a - b) <= kSquareTolerance; }

}  // namespace

bool QuadWindowRect(const Math::Matrix4x4& toClip, const Renderer::ViewportRect& viewport, std::int32_t margin,
                    PixelRect& inner, PixelRect& outer) {
  static constexpr float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  if (viewport.width <= 0 || viewport.height <= 0) return false;
  const float* m = toClip.m;
  WindowCorner corners[4];
  for (int i = 0; i < 4; ++i) {
    const double x = kCorners[i][0], y = kCorners[i][1];
    const double cx = x * m[0] + y * m[4] + m[12];
    const double cy = x * m[1] + y * m[5] + m[13];
    const double cz = x * m[2] + y * m[6] + m[14];
    const double cw = x * m[3] + y * m[7] + m[15];
    if (!(cw > 0.0) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
    // Cut by the near or far plane, or at the far depth, where the depth
    // test of a cleared buffer would reject it.
    if (!(std::fabs(cz / cw) <= 1.0 - kDepthMargin)) return false;
    const double depth = viewport.nearDepth + (cz / cw * 0.5 + 0.5) * (viewport.farDepth - viewport.nearDepth);
    if (!(depth >= 0.0 && depth <= 1.0 - kDepthMargin)) return false;
    corners[i].x = viewport.x + (cx / cw * 0.5 + 0.5) * viewport.width;
    corners[i].y = viewport.y + (cy / cw * 0.5 + 0.5) * viewport.height;
  }
  // Square to the window: edges 0-1 and 2-3 level and 1-2 and 3-0 upright,
  // or the other way round (a quarter turn).
  const bool level = Near(corners[0].y, corners[1].y) && Near(corners[2].y, corners[3].y) &&
                     Near(corners[1].x, corners[2].x) && Near(corners[3].x, corners[0].x);
  const bool upright = Near(corners[0].x, corners[1].x) && Near(corners[2].x, corners[3].x) &&
                       Near(corners[1].y, corners[2].y) && Near(corners[3].y, corners[0].y);
  if (!level && !upright) return false;
  double lowX[4], lowY[4];
  for (int i = 0; i < 4; ++i) {
    lowX[i] = corners[i].x;
    lowY[i] = corners[i].y;
  }
  std::sort(lowX, lowX + 4);
  std::sort(lowY, lowY + 4);
  // The two nearer the middle on each axis bound what is surely inside.
  const double left = lowX[1], right = lowX[2], bottom = lowY[1], top = lowY[2];
  const double limit = 1e9;
  if (!(lowX[0] > -limit && lowX[3] < limit && lowY[0] > -limit && lowY[3] < limit)) return false;
  // Edges a hair off whole pixels (a quarter turn in floats) count as on them.
  inner.x0 = static_cast<std::int32_t>(std::ceil(left - kSquareTolerance)) + margin;
  inner.x1 = static_cast<std::int32_t>(std::floor(right + kSquareTolerance)) - margin;
  inner.y0 = static_cast<std::int32_t>(std::ceil(bottom - kSquareTolerance)) + margin;
  inner.y1 = static_cast<std::int32_t>(std::floor(top + kSquareTolerance)) - margin;
  outer.x0 = static_cast<std::int32_t>(std::floor(lowX[0])) - 1;
  outer.x1 = static_cast<std::int32_t>(std::ceil(lowX[3])) + 1;
  outer.y0 = static_cast<std::int32_t>(std::floor(lowY[0])) - 1;
  outer.y1 = static_cast<std::int32_t>(std::ceil(lowY[3])) + 1;
  return true;
}

void SubtractRects(const PixelRect& area, const std::vector<PixelRect>& holes, std::vector<PixelRect>& out) {
  out.clear();
  if (area.Empty()) return;
  std::vector<PixelRect> cut;
  std::vector<std::int32_t> edges{area.y0, area.y1};
  for (const PixelRect& hole : holes) {
    PixelRect h{std::max(hole.x0, area.x0), std::max(hole.y0, area.y0), std::min(hole.x1, area.x1),
                std::min(hole.y1, area.y1)};
    if (h.Empty()) continue;
    cut.push_back(h);
    edges.push_back(h.y0);
    edges.push_back(h.y1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;
  std::size_t bandStart = out.size();  // the pieces of the band above
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const std::int32_t y0 = edges[e], y1 = edges[e + 1];
    spans.clear();
    for (const PixelRect& h : cut) {
      if (h.y0 <= y0 && h.y1 >= y1) spans.emplace_back(h.x0, h.x1);
    }
    std::sort(spans.begin(), spans.end());
    // The gaps between the merged spans, this band's pieces.
    std::vector<PixelRect> pieces;
    std::int32_t x = area.x0;
    for (const auto& [from, to] : spans) {
      if (from > x) pieces.push_back(PixelRect{x, y0, from, y1});
      x = std::max(x, to);
    }
    if (x < area.x1) pieces.push_back(PixelRect{x, y0, area.x1, y1});
    // The same pieces as the band below: that band's rectangles grow.
    const std::size_t before = out.size() - bandStart;
    bool same = before == pieces.size();
    for (std::size_t i = 0; same && i < pieces.size(); ++i) {
      const PixelRect& below = out[bandStart + i];
      same = below.x0 == pieces[i].x0 && below.x1 == pieces[i].x1 && below.y1 == y0;
    }
    if (same && before > 0) {
      for (std::size_t i = 0; i < pieces.size(); ++i) out[bandStart + i].y1 = y1;
      continue;
    }
    bandStart = out.size();
    out.insert(out.end(), pieces.begin(), pieces.end());
  }
}

bool PassWritesOpaque(const Renderer::Pass& pass) {
  bool blendingSet = false, cullingOff = false;
  for (std::uint32_t i = 0; i < pass.GetStateCount(); ++i) {
    Renderer::State* state = pass.GetState(i).Get();
    if (auto* blend = dynamic_cast<Renderer::AlphaBlendingState*>(state)) {
      blendingSet = true;
      if (blend->enabled && (blend->source != Renderer::kBlendSourceAlpha ||
                             blend->destination != Renderer::kBlendOneMinusSourceAlpha)) {
        return false;
      }
    } else if (auto* test = dynamic_cast<Renderer::AlphaTestingState*>(state)) {
      if (!test->enabled) continue;
      const std::uint32_t f = test->function;
      const bool passesOne = f == Renderer::kCompareAlways ||
                             (f == Renderer::kCompareNotEqual && test->reference != 1.0f) ||
                             (f == Renderer::kCompareGreater && test->reference < 1.0f) ||
                             (f == Renderer::kCompareGreaterEqual && test->reference <= 1.0f);
      if (!passesOne) return false;
    } else if (auto* culling = dynamic_cast<Renderer::CullingState*>(state)) {
      cullingOff = !culling->enabled;
    } else if (auto* depth = dynamic_cast<Renderer::DepthBufferState*>(state)) {
      // Against a buffer still at the cleared far depth, which the quad's
      // depth (kept off the far plane) is less than.
      if (depth->testEnabled && depth->function != Renderer::kCompareLess &&
          depth->function != Renderer::kCompareLessEqual && depth->function != Renderer::kCompareAlways &&
          depth->function != Renderer::kCompareNotEqual) {
        return false;
      }
    } else if (auto* stencil = dynamic_cast<Renderer::StencilBufferState*>(state)) {
      if (stencil->enabled) return false;
    } else if (auto* mask = dynamic_cast<Renderer::ColorMaskState*>(state)) {
      if (!mask->red || !mask->green || !mask->blue || !mask->alpha) return false;
    } else if (auto* fog = dynamic_cast<Renderer::FogState*>(state)) {
      if (fog->enabled) return false;
    } else if (auto* filling = dynamic_cast<Renderer::FillingState*>(state)) {
      if (filling->mode != Renderer::kFillSolid) return false;
    } else if (auto* lighting = dynamic_cast<Renderer::LightingState*>(state)) {
      if (lighting->enabled) return false;
    } else if (auto* unit0 = dynamic_cast<Renderer::TextureUnit0State*>(state)) {
      if (!unit0->enabled || unit0->coordinateGeneration == 1 || unit0->oneDimensional) return false;
      if (unit0->environmentMode != Renderer::kTextureModulate &&
          unit0->environmentMode != Renderer::kTextureReplace) {
        return false;
      }
      // A linear filter at a clamped edge mixes in the border colour.
      const auto borderless = [](std::uint32_t wrap) {
        return wrap == Renderer::kWrapRepeat || wrap == Renderer::kWrapClampToEdge;
      };
      if (unit0->filter != Renderer::kFilterNearest && (!borderless(unit0->wrapS) || !borderless(unit0->wrapT))) {
        return false;
      }
    } else if (auto* unit = dynamic_cast<Renderer::TexturingState*>(state)) {
      if (unit->enabled) return false;  // another unit would combine with unit 0
    }
  }
  // Blending and culling must be set by the pass: the renderer's defaults
  // are not the caller's to rely on.
  return blendingSet && cullingOff;
}

bool PassDropsClearTexels(const Renderer::Pass& pass) {
  bool alphaTested = false, unit0Fits = false;
  for (std::uint32_t i = 0; i < pass.GetStateCount(); ++i) {
    Renderer::State* state = pass.GetState(i).Get();
    if (auto* test = dynamic_cast<Renderer::AlphaTestingState*>(state)) {
      const std::uint32_t f = test->function;
      alphaTested = test->enabled && ((f == Renderer::kCompareNotEqual && test->reference == 0.0f) ||
                                      (f == Renderer::kCompareGreater && test->reference >= 0.0f) ||
                                      (f == Renderer::kCompareGreaterEqual && test->reference > 0.0f));
    } else if (auto* unit0 = dynamic_cast<Renderer::TextureUnit0State*>(state)) {
      unit0Fits = unit0->enabled && unit0->coordinateGeneration != 1 && !unit0->oneDimensional &&
                  (unit0->environmentMode == Renderer::kTextureModulate ||
                   unit0->environmentMode == Renderer::kTextureReplace) &&
                  unit0->wrapS == Renderer::kWrapClampToEdge && unit0->wrapT == Renderer::kWrapClampToEdge;
    } else if (auto* unit = dynamic_cast<Renderer::TexturingState*>(state)) {
      if (unit->enabled) return false;  // another unit would combine with unit 0
    }
  }
  return alphaTested && unit0Fits;
}

bool WrittenWindowRect(const Math::Matrix4x4& toClip, const Renderer::ViewportRect& viewport,
                       const Math::Matrix4x4& textureMatrix, Renderer::ITexture& texture, PixelRect& written) {
  const float* t = textureMatrix.m;
  // s = t[0] u + t[12] and t = t[5] v + t[13], with q 1.
  if (t[1] != 0.0f || t[4] != 0.0f || t[3] != 0.0f || t[7] != 0.0f || t[15] != 1.0f) return false;
  if (t[0] == 0.0f || t[5] == 0.0f) return false;
  PixelRect inner, outer;
  if (!QuadWindowRect(toClip, viewport, 0, inner, outer)) return false;
  Renderer::TexelRect within{std::min(t[12], t[0] + t[12]), std::min(t[13], t[5] + t[13]),
                             std::max(t[12], t[0] + t[12]), std::max(t[13], t[5] + t[13])};
  // The outer rectangle has a pixel to spare on each side.
  const float across = static_cast<float>(std::min(outer.x1 - outer.x0, outer.y1 - outer.y0) - 2);
  Renderer::TexelRect kept;
  if (!texture.FindWrittenTexels(within, across, kept)) return false;
  if (kept.Empty()) {
    written = PixelRect{};
    return true;
  }
  // Back to the quad's own coordinates (-0.5 to 0.5 on each axis).
  double x0 = (kept.s0 - t[12]) / t[0] - 0.5, x1 = (kept.s1 - t[12]) / t[0] - 0.5;
  double y0 = (kept.t0 - t[13]) / t[5] - 0.5, y1 = (kept.t1 - t[13]) / t[5] - 0.5;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // The same quad shrunk to that part of it: its outer rectangle holds
  // every pixel whose sample falls inside the part.
  const Math::Matrix4x4 part = toClip * Math::TranslationMatrix(static_cast<float>((x0 + x1) * 0.5),
                                                                static_cast<float>((y0 + y1) * 0.5), 0.0f) *
                               Math::ScaleMatrix(static_cast<float>(std::max(x1 - x0, 1e-6)),
                                                 static_cast<float>(std::max(y1 - y0, 1e-6)), 1.0f);
  PixelRect partInner, partOuter;
  if (!QuadWindowRect(part, viewport, 0, partInner, partOuter)) return false;
  written = PixelRect{std::max(partOuter.x0, outer.x0), std::max(partOuter.y0, outer.y0),
                      std::min(partOuter.x1, outer.x1), std::min(partOuter.y1, outer.y1)};
  return true;
}

bool PassMayWriteDepth(const Renderer::Pass* pass) {
  if (!pass) return true;
  for (std::uint32_t i = 0; i < pass->GetStateCount(); ++i) {
    if (auto* depth = dynamic_cast<Renderer::DepthBufferState*>(pass->GetState(i).Get())) {
      // OpenGL writes depth only where the test is on.
      return depth->testEnabled && depth->writeEnabled;
    }
  }
  return true;
}

}  // namespace Internal
}  // namespace Engine

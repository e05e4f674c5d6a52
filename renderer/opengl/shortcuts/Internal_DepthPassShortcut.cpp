// Depth tests that cannot fail. The stages draw their sprites with the
// depth test on and depth writes off, so from the viewport's clear on every
// depth in the buffer is the cleared one. A draw whose every corner lies
// nearer than that passes a less, less-or-equal or not-equal test at every
// fragment: a fragment's depth lies between its triangle's corners' depths,
// clipping included (with w above zero, "z no more than m times w" holds on
// every point between two corners where it holds at both). Software GL
// still interpolates, reads and compares a depth at every pixel: such a
// draw goes out with the test off. Writes are off either way, so the
// pixels and the buffer come out the same.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/Math_Wide.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace Renderer {

namespace {

// Window depths this close to the cleared one count as reaching it: two
// steps of a 16-bit depth buffer, far above the error of the rasterizer's
// interpolation and of the transforms done here rather than by OpenGL.
constexpr double kDepthMargin = 2.0 / 65535.0;

// Position by position, in double.
bool EachDepthWithin(const float* positions, std::size_t count, double nearest, double farthest, double limit) {
  using Math::Double2;
  std::size_t i = 0;
  // Two positions at a time, the same operations in two lanes.
  const Double2 zero = Double2::Zero();
  const Double2 infinity = Double2::Splat(std::numeric_limits<double>::infinity());
  const Double2 magnitude = Double2::SplatBits(0x7FFFFFFFFFFFFFFFu);
  const Double2 half = Double2::Splat(0.5);
  const Double2 near = Double2::Splat(nearest);
  const Double2 range = Double2::Splat(farthest - nearest);
  const Double2 most = Double2::Splat(limit);
  for (; i + 2 <= count; i += 2) {
    // (z, w) of each position, as doubles.
    const Double2 first = Double2::WidenPair(positions + i * 4 + 2);
    const Double2 second = Double2::WidenPair(positions + i * 4 + 6);
    const Double2 z = Lows(first, second);
    const Double2 w = Highs(first, second);
    Double2 fits = And(Greater(w, zero), Less(w, infinity));
    fits = And(fits, Less(And(z, magnitude), infinity));
    const Double2 depth = near + ((z / w) * half + half) * range;
    fits = And(fits, LessEqual(depth, most));
    if (SignBits(fits) != 3) return false;
  }
  for (; i < count; ++i) {
    const double z = positions[i * 4 + 2];
    const double w = positions[i * 4 + 3];
    if (!(w > 0.0) || !std::isfinite(w) || !std::isfinite(z)) return false;
    const double depth = nearest + (z / w * 0.5 + 0.5) * (farthest - nearest);
    if (!(depth <= limit)) return false;
  }
  return true;
}

}  // namespace

// The float look settles most draws: a position failing the conditions
// fails there too, and where the window depth of a bound on every z / w is
// within the limit so is each position's. The float quotient q lies within
// a relative 2^-24 of z / w (or 2^-150 of it, below the least normal
// float), so q + |q| 2^-22 + 2^-140 is above the double quotient of every
// position, and the window depth does not fall as the quotient grows (every
// step rounds monotonically, the range not negative). Only a draw that
// bound leaves unsure is worked out position by position.
void DepthLook::Gather(const float* positions, std::size_t count) {
  using Math::Float4;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Float4 x = Float4::Load(positions + i * 4);
    Float4 y = Float4::Load(positions + i * 4 + 4);
    Float4 z = Float4::Load(positions + i * 4 + 8);
    Float4 w = Float4::Load(positions + i * 4 + 12);
    Transpose(x, y, z, w);
    AddFour(z, w);
  }
  for (; i < count; ++i) {
    const float* position = positions + i * 4;
    AddFour(Float4::Splat(position[2]), Float4::Splat(position[3]));
  }
}

bool DepthsWithin(const float* positions, std::size_t count, double nearest, double farthest, double limit,
                  const DepthLook* look) {
  DepthLook own;
  if (!look) {
    own.Gather(positions, count);
    look = &own;
  }
  if (!look->Fits()) return false;
  if (farthest >= nearest && count != 0) {
    const double q = look->Greatest();
    const double bound = q + std::fabs(q) * 0x1p-22 + 0x1p-140;
    if (nearest + (bound * 0.5 + 0.5) * (farthest - nearest) <= limit) return true;
  }
  return EachDepthWithin(positions, count, nearest, farthest, limit);
}

bool FillShortcuts::DepthPassApplies(OGLRenderer& renderer, DrawFacts& facts) {
  const GLStateRecord& record = renderer.record_;
  if (!record.DepthAtClear() || !record.IsOn(GL_DEPTH_TEST) || record.DepthWrites()) return false;
  if (!facts.filledTriangles || !record.FragmentsWithinClear(renderer.glViewport_)) return false;
  // Beyond kMostCornersCarried a single draw keeps its test. Below, its
  // corners cost less than the test at every fragment, and than the clear
  // of the depth and stencil buffers the test would have sent first.
  if (!facts.batch && facts.vertices > OGLRenderer::kMostCornersCarried) return false;
  if (!renderer.CarryArrays(facts, false)) return false;
  const GLenum function = record.DepthFunction();
  if (function == GL_ALWAYS) return true;
  if (function != GL_LESS && function != GL_LEQUAL && function != GL_NOTEQUAL) return false;
  if (record.IsOn(GL_POLYGON_OFFSET_FILL)) return false;
  // glDepthRange clamps its ends.
  const double nearest = std::clamp(static_cast<double>(renderer.viewport_.nearDepth), 0.0, 1.0);
  const double farthest = std::clamp(static_cast<double>(renderer.viewport_.farDepth), 0.0, 1.0);
  const double limit = static_cast<double>(record.ClearedDepth()) - kDepthMargin;
  return DepthsWithin(facts.positions, facts.vertices, nearest, farthest, limit, facts.depthLook);
}

void FillShortcuts::DepthPassBegin(OGLRenderer& renderer, DrawFacts&) {
  renderer.record_.Enable(GL_DEPTH_TEST, false);
}

void FillShortcuts::DepthPassEnd(OGLRenderer& renderer, const DrawFacts&) {
  renderer.record_.Enable(GL_DEPTH_TEST, true);
}

}  // namespace Renderer

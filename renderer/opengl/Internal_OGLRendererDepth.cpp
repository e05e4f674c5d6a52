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
//
// Held clears. Such a frame then never reads the depth or stencil buffer,
// yet its clear of every buffer has software GL write each depth and
// stencil value, as much memory again as the colours. That part of the
// clear is held: sent only before the first draw that goes out with the
// depth or stencil test on (a test that is off reads and writes nothing),
// or before a clear or change of the buffers that would not cover it; a
// later clear of every buffer that covers it takes its place. Every draw
// that could see the buffers sees them as the clear left them.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace Renderer {

namespace {

// Window depths this close to the cleared one count as reaching it: two
// steps of a 16-bit depth buffer, far above the error of the rasterizer's
// interpolation and of the transforms done here rather than by OpenGL.
constexpr double kDepthMargin = 2.0 / 65535.0;

// Whether every position (x, y, z, w) has w above zero, w and z finite, and
// a window depth of nearest + (z / w * 0.5 + 0.5) * (farthest - nearest)
// no greater than limit, worked out in double.
bool DepthsWithin(const float* positions, std::size_t count, double nearest, double farthest, double limit) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Two positions at a time, the same operations in two lanes.
  const __m128d zero = _mm_setzero_pd();
  const __m128d infinity = _mm_set1_pd(std::numeric_limits<double>::infinity());
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d near = _mm_set1_pd(nearest);
  const __m128d range = _mm_set1_pd(farthest - nearest);
  const __m128d most = _mm_set1_pd(limit);
  for (; i + 2 <= count; i += 2) {
    // (z, w) of each position, as doubles.
    const auto zw = [](const float* position) {
      return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(position + 2)));
    };
    const __m128d first = zw(positions + i * 4);
    const __m128d second = zw(positions + i * 4 + 4);
    const __m128d z = _mm_unpacklo_pd(first, second);
    const __m128d w = _mm_unpackhi_pd(first, second);
    __m128d fits = _mm_and_pd(_mm_cmpgt_pd(w, zero), _mm_cmplt_pd(w, infinity));
    fits = _mm_and_pd(fits, _mm_cmplt_pd(_mm_and_pd(z, magnitude), infinity));
    const __m128d depth = _mm_add_pd(near, _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_div_pd(z, w), half), half), range));
    fits = _mm_and_pd(fits, _mm_cmple_pd(depth, most));
    if (_mm_movemask_pd(fits) != 3) return false;
  }
#endif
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

void OGLRenderer::NoteDraw() {
  // OpenGL reads and writes depth only where the test is on, stencil
  // likewise.
  const bool depthTest = record_.IsOn(GL_DEPTH_TEST);
  if (heldClear_.held && (depthTest || record_.IsOn(GL_STENCIL_TEST))) ReleaseHeldClear();
  if (depthTest && record_.DepthWrites()) record_.EndDepthAtClear();
}

bool OGLRenderer::HoldDepthStencilClear(float depth, std::int32_t stencil) {
  // Under write masks the clear leaves bits as they are, which only the
  // clear itself can do.
  const bool everyBit = record_.DepthWrites() && stencil_->writeMask == 0xFFFFFFFFu;
  const bool scissored = record_.IsOn(GL_SCISSOR_TEST);
  const bool covers =
      everyBit && (!scissored || (heldClear_.scissored && ViewRectWithin(heldClear_.box, record_.ScissorBox())));
  if (heldClear_.held && !covers) ReleaseHeldClear();
  heldClear_.held = false;
  if (!heldClearShortcut_ || !everyBit) return false;
  heldClear_ = HeldClear{true, depth, stencil, scissored, record_.ScissorBox()};
  ++heldClears_;
  return true;
}

void OGLRenderer::ReleaseHeldClear() {
  if (!heldClear_.held) return;
  heldClear_.held = false;
  ++heldClearsSent_;
  // The clear's own box and masks for the moment, the renderer's after.
  const bool scissored = record_.IsOn(GL_SCISSOR_TEST);
  const bool depthWrites = record_.DepthWrites();
  const std::uint32_t stencilMask = stencil_->writeMask;
  const PAL::ViewRect& box = heldClear_.box;
  if (heldClear_.scissored != scissored) EnableCapability(GL_SCISSOR_TEST, heldClear_.scissored);
  if (heldClear_.scissored) glScissor(box.x, box.y, box.width, box.height);
  if (!depthWrites) glDepthMask(GL_TRUE);
  if (stencilMask != 0xFFFFFFFFu) glStencilMask(0xFFFFFFFFu);
  glClearDepth(heldClear_.depth);
  glClearStencil(heldClear_.stencil);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (stencilMask != 0xFFFFFFFFu) glStencilMask(stencilMask);
  if (!depthWrites) glDepthMask(GL_FALSE);
  if (heldClear_.scissored) {
    const PAL::ViewRect& own = record_.ScissorBox();
    glScissor(own.x, own.y, own.width, own.height);
  }
  if (heldClear_.scissored != scissored) EnableCapability(GL_SCISSOR_TEST, scissored);
}

bool OGLRenderer::BeginDepthPassDraw(const float* positions, std::size_t count) {
  if (!depthShortcut_ || !record_.DepthAtClear() || !record_.IsOn(GL_DEPTH_TEST) || record_.DepthWrites()) return false;
  if (!DrawsTriangles() || filling_->mode != kFillSolid || !record_.FragmentsWithinClear(glViewport_)) return false;
  const GLenum function = record_.DepthFunction();
  if (function != GL_ALWAYS) {
    if (function != GL_LESS && function != GL_LEQUAL && function != GL_NOTEQUAL) return false;
    if (record_.IsOn(GL_POLYGON_OFFSET_FILL)) return false;
    // glDepthRange clamps its ends.
    const double nearest = std::clamp(static_cast<double>(viewport_.nearDepth), 0.0, 1.0);
    const double farthest = std::clamp(static_cast<double>(viewport_.farDepth), 0.0, 1.0);
    const double limit = static_cast<double>(record_.ClearedDepth()) - kDepthMargin;
    if (!DepthsWithin(positions, count, nearest, farthest, limit)) return false;
  }
  record_.Enable(GL_DEPTH_TEST, false);
  ++depthShortcutDraws_;
  return true;
}

bool OGLRenderer::BeginDepthPassDrawForArrays() {
  // Beyond kMostCornersCarried a single draw keeps its test. Below, its
  // corners cost less than the test at every fragment, and than the clear
  // of the depth and stencil buffers the test would have sent first.
  if (!depthShortcut_ || !record_.DepthAtClear() || !vertexArray_ || drawCount_ == 0 || drawCount_ > kMostCornersCarried) {
    return false;
  }
  // The corners are carried only for a draw the state would let through.
  if (!record_.IsOn(GL_DEPTH_TEST) || record_.DepthWrites() || UsesBufferObjects()) return false;
  return BeginDepthPassDraw(ArrayClipPositions(), drawCount_);
}

const float* OGLRenderer::ArrayClipPositions() {
  const Math::Matrix4x4 toClip = projection_ * modelView_;
  const float* m = toClip.m;
  drawPositions_.resize(std::size_t{drawCount_} * 4);
  for (std::uint32_t k = 0; k < drawCount_; ++k) {
    const float* v = vertexArray_ + static_cast<std::size_t>(ArrayIndex(drawFirst_ + k)) * 3;
    float* out = &drawPositions_[std::size_t{k} * 4];
    for (int r = 0; r < 4; ++r) out[r] = v[0] * m[r] + v[1] * m[4 + r] + v[2] * m[8 + r] + m[12 + r];
  }
  return drawPositions_.data();
}

void OGLRenderer::EndDepthPassDraw() { record_.Enable(GL_DEPTH_TEST, true); }

}  // namespace Renderer

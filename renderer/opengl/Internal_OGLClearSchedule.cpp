// When a clear is handed over at once. Software GL (llvmpipe) runs what it
// is given only at a flush: flushed straight after the viewport's clear,
// the clear runs on the driver's threads while this one sorts and prepares
// the draws, instead of in the wait for the present. But it then runs as a
// pass of its own over the whole colour buffer, and the drawing that follows
// reads every pixel it blends onto back from memory; left in the drawing's
// own pass, each tile is cleared just before its triangles, still in cache.
// The first pays when the frame draws little, the second when it fills the
// window: a frame of a thousand one-pixel sprites is about a sixth faster
// with the flush, the stages' frames, which cover the window several times
// over, are 4 to 12 % faster at the median without it.
//
// So a clear is flushed only when the drawing since the clear before was
// light: the draws' boxes on screen, added up, under a quarter of the
// viewport. A draw that cannot be bounded here (buffer objects, points,
// lines, pictures, a corner behind the eye, a single draw of more vertices
// than are carried here) counts as heavy, which leaves
// the clear in the drawing's pass as OpenGL would. Either way every pixel
// comes out the same; only when the driver starts on the clear changes.
//
// Held clears. A frame whose sprites go out with the depth test off (see
// shortcuts/Internal_DepthPassShortcut.cpp) never reads the depth or
// stencil buffer, yet its clear of every buffer has software GL write each
// depth and stencil value, as much memory again as the colours. That part of the
// clear is held: sent only before the first draw that goes out with the
// depth or stencil test on (a test that is off reads and writes nothing),
// or before a clear or change of the buffers that would not cover it; a
// later clear of every buffer that covers it takes its place. Every draw
// that could see the buffers sees them as the clear left them.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/Math_Wide.h"
#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Internal_OGLClearSchedule.h"

namespace Renderer {

namespace {

constexpr double kLightShare = 0.25;  // of the viewport's pixels

// The box on screen of the clip-space positions (x, y, z, w), kept to the
// viewport, grown by each position added.
class ScreenBox {
public:
  bool Add(const float* clip) {
    const float w = clip[3];
    if (!(w > 0.0f) || !std::isfinite(w)) return false;
    const float inverse = 1.0f / w;
    const float x = clip[0] * inverse;
    const float y = clip[1] * inverse;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    left_ = std::min(left_, x);
    right_ = std::max(right_, x);
    bottom_ = std::min(bottom_, y);
    top_ = std::max(top_, y);
    return true;
  }
  // Four positions at once (a batch's quads come in fours), false when one
  // of them cannot be bounded. The same division and products as Add; with
  // no NaN among them the least and greatest do not depend on the order
  // they are taken in (but for the sign of a zero, which Pixels ignores).
  bool AddFour(const float* clip) {
    using Math::Float4;
    Float4 x = Float4::Load(clip);
    Float4 y = Float4::Load(clip + 4);
    Float4 z = Float4::Load(clip + 8);
    Float4 w = Float4::Load(clip + 12);
    Transpose(x, y, z, w);
    const Float4 infinity = Float4::Splat(std::numeric_limits<float>::infinity());
    const Float4 magnitude = Float4::SplatBits(0x7FFFFFFFu);
    Float4 bounded = And(Greater(w, Float4::Zero()), Less(w, infinity));
    const Float4 inverse = Float4::Splat(1.0f) / w;
    x = x * inverse;
    y = y * inverse;
    bounded = And(bounded, Less(And(x, magnitude), infinity));
    bounded = And(bounded, Less(And(y, magnitude), infinity));
    if (SignBits(bounded) != 0xF) return false;
    left_ = std::min(left_, LeastLane(x));
    right_ = std::max(right_, GreatestLane(x));
    bottom_ = std::min(bottom_, LeastLane(y));
    top_ = std::max(top_, GreatestLane(y));
    return true;
  }
  // In pixels of a viewport of width x height.
  double Pixels(double width, double height) const {
    const double across = std::clamp(right_, -1.0f, 1.0f) - std::clamp(left_, -1.0f, 1.0f);
    const double up = std::clamp(top_, -1.0f, 1.0f) - std::clamp(bottom_, -1.0f, 1.0f);
    if (!(across > 0.0) || !(up > 0.0)) return 0.0;
    return across * 0.5 * width * up * 0.5 * height;
  }

private:
  float left_ = std::numeric_limits<float>::infinity();
  float right_ = -std::numeric_limits<float>::infinity();
  float bottom_ = std::numeric_limits<float>::infinity();
  float top_ = -std::numeric_limits<float>::infinity();
};

}  // namespace

void ClearSchedule::NoteDraw() {
  // OpenGL reads and writes depth only where the test is on, stencil
  // likewise.
  const bool depthTest = record_.IsOn(GL_DEPTH_TEST);
  if (held_.held && (depthTest || record_.IsOn(GL_STENCIL_TEST))) ReleaseHeldClear();
  if (depthTest && record_.DepthWrites()) record_.EndDepthAtClear();
}

bool ClearSchedule::HoldDepthStencilClear(float depth, std::int32_t stencil) {
  // Under write masks the clear leaves bits as they are, which only the
  // clear itself can do.
  const bool everyBit = record_.DepthWrites() && record_.StencilWriteMask() == 0xFFFFFFFFu;
  const bool scissored = record_.IsOn(GL_SCISSOR_TEST);
  const bool covers =
      everyBit && (!scissored || (held_.scissored && ViewRectWithin(held_.box, record_.ScissorBox())));
  if (held_.held && !covers) ReleaseHeldClear();
  held_.held = false;
  if (!shortcuts_.IsOn(Shortcut::kHeldClear) || !everyBit) return false;
  held_ = HeldClear{true, depth, stencil, scissored, record_.ScissorBox()};
  shortcuts_.NoteTaken(Shortcut::kHeldClear);
  return true;
}

void ClearSchedule::ReleaseHeldClear() {
  if (!held_.held) return;
  held_.held = false;
  ++heldClearsSent_;
  // The clear's own box and masks for the moment, the renderer's after.
  const bool scissored = record_.IsOn(GL_SCISSOR_TEST);
  const bool depthWrites = record_.DepthWrites();
  const std::uint32_t stencilMask = record_.StencilWriteMask();
  const PAL::ViewRect& box = held_.box;
  if (held_.scissored != scissored) EnableCapability(GL_SCISSOR_TEST, held_.scissored);
  if (held_.scissored) glScissor(box.x, box.y, box.width, box.height);
  if (!depthWrites) glDepthMask(GL_TRUE);
  if (stencilMask != 0xFFFFFFFFu) glStencilMask(0xFFFFFFFFu);
  glClearDepth(held_.depth);
  glClearStencil(held_.stencil);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (stencilMask != 0xFFFFFFFFu) glStencilMask(stencilMask);
  if (!depthWrites) glDepthMask(GL_FALSE);
  if (held_.scissored) {
    const PAL::ViewRect& own = record_.ScissorBox();
    glScissor(own.x, own.y, own.width, own.height);
  }
  if (held_.scissored != scissored) EnableCapability(GL_SCISSOR_TEST, scissored);
}

bool ClearSchedule::FlushClear(const PAL::ViewRect& viewport) {
  const bool light = drawnSinceClear_ <= lightFillLimit_;
  drawnSinceClear_ = 0.0;
  lightFillLimit_ = kLightShare * std::max(0, viewport.width) * std::max(0, viewport.height);
  if (shortcuts_.IsOn(Shortcut::kLightFlush) && !light) return false;
  shortcuts_.NoteTaken(Shortcut::kLightFlush);
  return true;
}

void ClearSchedule::NoteHeavyFill() { drawnSinceClear_ = std::numeric_limits<double>::infinity(); }

void ClearSchedule::NoteFillOfCorners(const float* positions, std::size_t count, const PAL::ViewRect& viewport) {
  ScreenBox box;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    if (!box.AddFour(positions + i * 4)) {
      NoteHeavyFill();
      return;
    }
  }
  for (; i < count; ++i) {
    if (!box.Add(positions + i * 4)) {
      NoteHeavyFill();
      return;
    }
  }
  drawnSinceClear_ += box.Pixels(viewport.width, viewport.height);
}

}  // namespace Renderer

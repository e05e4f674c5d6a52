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

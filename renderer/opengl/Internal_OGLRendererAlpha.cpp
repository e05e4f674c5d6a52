// Alpha tests that drop only what blending would not show. The sprites'
// and text's passes drop fragments of alpha exactly zero and blend the rest
// by source alpha; a fragment of alpha zero blends to the pixel below
// unchanged, weighed by one against zero (exact in 8-bit arithmetic too),
// so with nothing else it could write (depth or stencil) the test changes
// no pixel. Software GL still works it out at every pixel: such a draw goes
// out with the test off, as does one whose fragments are all opaque.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLRenderer.h"

namespace Renderer {

bool OGLRenderer::BeginAlphaTestOffDraw(bool opaque) {
  if (!alphaShortcut_ || !alphaTest_->enabled) return false;
  // The test must pass every fragment of alpha above zero (glAlphaFunc
  // clamps the reference to [0, 1]).
  const std::uint32_t function = alphaTest_->function;
  const bool zeroOrBelow = !(alphaTest_->reference > 0.0f);
  const bool dropsOnlyZero = function == kCompareAlways || (function == kCompareNotEqual && zeroOrBelow) ||
                             (function == kCompareGreater && zeroOrBelow) ||
                             (function == kCompareGreaterEqual && zeroOrBelow);
  if (!dropsOnlyZero) return false;
  // Fragments of alpha zero must leave the pixel as it is: blended by
  // source alpha, or none at all (every fragment opaque).
  const bool sourceAlpha = blending_->enabled && blending_->source == kBlendSourceAlpha &&
                           blending_->destination == kBlendOneMinusSourceAlpha;
  if (!opaque && !sourceAlpha) return false;
  // A dropped fragment writes no depth or stencil; a blended one would.
  if (stencil_->enabled || (record_.IsOn(GL_DEPTH_TEST) && record_.DepthWrites())) return false;
  glDisable(GL_ALPHA_TEST);
  ++alphaShortcutDraws_;
  return true;
}

void OGLRenderer::EndAlphaTestOffDraw() { glEnable(GL_ALPHA_TEST); }

}  // namespace Renderer

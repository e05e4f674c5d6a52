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

bool FillShortcuts::AlphaTestApplies(OGLRenderer& renderer, DrawFacts& facts) {
  const AlphaTestingState& alphaTest = *renderer.alphaTest_;
  if (!alphaTest.enabled) return false;
  // The test must pass every fragment of alpha above zero (glAlphaFunc
  // clamps the reference to [0, 1]).
  const std::uint32_t function = alphaTest.function;
  const bool zeroOrBelow = !(alphaTest.reference > 0.0f);
  const bool dropsOnlyZero = function == kCompareAlways || (function == kCompareNotEqual && zeroOrBelow) ||
                             (function == kCompareGreater && zeroOrBelow) ||
                             (function == kCompareGreaterEqual && zeroOrBelow);
  if (!dropsOnlyZero) return false;
  // Fragments of alpha zero must leave the pixel as it is: blended by
  // source alpha, or none at all (every fragment opaque and unblended).
  const AlphaBlendingState& blending = *renderer.blending_;
  const bool sourceAlpha =
      blending.enabled && blending.source == kBlendSourceAlpha && blending.destination == kBlendOneMinusSourceAlpha;
  if (!facts.Took(Shortcut::kOpaqueBlend) && !sourceAlpha) return false;
  // A dropped fragment writes no depth or stencil; a blended one would.
  const GLStateRecord& record = renderer.record_;
  return !renderer.stencil_->enabled && !(record.IsOn(GL_DEPTH_TEST) && record.DepthWrites());
}

void FillShortcuts::AlphaTestBegin(OGLRenderer&, DrawFacts&) { glDisable(GL_ALPHA_TEST); }

void FillShortcuts::AlphaTestEnd(OGLRenderer&, const DrawFacts&) { glEnable(GL_ALPHA_TEST); }

}  // namespace Renderer

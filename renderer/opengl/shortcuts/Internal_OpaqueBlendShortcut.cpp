// Blended draws that cannot show what lies below. Source-alpha blending of
// a fragment of alpha 1 writes the fragment as it is (the source weighed by
// one, the destination by zero, exact in 8-bit arithmetic too), yet
// software GL still reads every destination pixel and blends it. A draw
// whose every fragment has alpha 1 (unit 0's texture opaque at every
// texel it can sample, its colour of alpha 1, nothing else changing the
// alpha) goes out with blending off, which reads back the same bytes.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"

namespace Renderer {

bool FillShortcuts::OpaqueBlendApplies(OGLRenderer& renderer, DrawFacts& facts) {
  // Blending on with source-alpha factors, and every fragment of unit 0's
  // texture alone of alpha 1 given colours of alpha 1.
  const AlphaBlendingState& blending = *renderer.blending_;
  if (!facts.colorsOpaque || !blending.enabled || !facts.unitZeroActive) return false;
  if (blending.source != kBlendSourceAlpha || blending.destination != kBlendOneMinusSourceAlpha) return false;
  if (facts.secondaryColors || facts.lighting) return false;
  TextureOGL* texture = facts.texture;
  if (!texture || !texture->IsOpaque() || !texture->IsBorderless()) return false;
  if (!facts.texturing2D || facts.texturing1D) return false;
  // Replace hands on the texel's alpha, modulate times the colour's.
  if (facts.environment != GL_REPLACE && facts.environment != GL_MODULATE) return false;
  // A second unit would combine its texture with what unit 0 hands on.
  return facts.unitZeroAlone;
}

void FillShortcuts::OpaqueBlendBegin(OGLRenderer&, DrawFacts&) { glDisable(GL_BLEND); }

void FillShortcuts::OpaqueBlendEnd(OGLRenderer&, const DrawFacts&) { glEnable(GL_BLEND); }

}  // namespace Renderer

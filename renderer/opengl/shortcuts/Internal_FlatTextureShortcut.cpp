// Textures of one colour (the stages' walls: a 16 x 16 tile of one colour
// stretched over much of the screen). Every sample of such a texture,
// filtered or not, at any level, is its one texel, so a draw that replaces
// the colour with the texel, or modulates a white colour by it, shows that
// texel at every pixel it covers. Drawn as a plain colour it reads the same
// bytes back, and software GL skips sampling, about half of what it spends
// on a textured pixel.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"

namespace Renderer {

bool FillShortcuts::FlatTextureApplies(OGLRenderer&, DrawFacts& facts) {
  // The colour is set for the draw: a caller's colour array would override it.
  if (facts.callerColors || !facts.unitZeroActive || !facts.texture) return false;
  if (!facts.texture->GetUniformTexel(facts.texel)) return false;
  if (!facts.texturing2D || facts.lighting) return false;
  // A second unit would combine its texture with what unit 0 hands on.
  if (!facts.unitZeroAlone) return false;
  // Replace hands on the texel; modulate hands it on times a white colour.
  return facts.environment == GL_REPLACE || (facts.environment == GL_MODULATE && facts.colorsWhite);
}

void FillShortcuts::FlatTextureBegin(OGLRenderer& renderer, DrawFacts& facts) {
  renderer.record_.Enable(GL_TEXTURE_2D, false);
  glColor4ub(facts.texel[0], facts.texel[1], facts.texel[2], facts.texel[3]);
}

void FillShortcuts::FlatTextureEnd(OGLRenderer& renderer, const DrawFacts&) {
  renderer.record_.Enable(GL_TEXTURE_2D, true);
  const Math::Color& color = renderer.currentColor_;
  glColor4f(color.r, color.g, color.b, color.a);
}

}  // namespace Renderer

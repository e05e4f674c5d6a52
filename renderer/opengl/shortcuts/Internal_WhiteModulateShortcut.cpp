// Textures modulated by white. Modulate multiplies each texel by the
// fragment's colour; with every colour exactly white the product is the
// texel itself, whatever the texture's format, which is what replace hands
// on (the colour standing in for any component the format lacks, white
// either way). Software GL still carries the colour to every pixel and
// multiplies: such a draw goes out replacing, and the environment is put
// back at once.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLRenderer.h"

namespace Renderer {

bool FillShortcuts::WhiteModulateApplies(OGLRenderer&, DrawFacts& facts) {
  if (facts.Took(Shortcut::kFlatTexture) || !facts.colorsWhite || !facts.unitZeroActive) return false;
  // Lighting and a secondary colour make a colour of their own.
  if (facts.secondaryColors || facts.lighting) return false;
  if (!facts.texturing2D && !facts.texturing1D) return false;
  // A second unit would combine its texture with what unit 0 hands on.
  return facts.environment == GL_MODULATE && facts.unitZeroAlone;
}

void FillShortcuts::WhiteModulateBegin(OGLRenderer& renderer, DrawFacts&) {
  renderer.record_.SetEnvironment(GL_REPLACE);
}

void FillShortcuts::WhiteModulateEnd(OGLRenderer& renderer, const DrawFacts&) {
  renderer.record_.SetEnvironment(GL_MODULATE);
}

}  // namespace Renderer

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

bool OGLRenderer::WhiteModulateInPlace() const {
  if (!whiteShortcut_ || activeUnit_ != 0) return false;
  // Lighting and a secondary colour make a colour of their own.
  if (secondaryColorArray_ || record_.IsOn(GL_LIGHTING)) return false;
  if (!record_.IsOn(GL_TEXTURE_2D) && !record_.IsOn(GL_TEXTURE_1D)) return false;
  if (record_.Environment() != GL_MODULATE) return false;
  // A second unit would combine its texture with what unit 0 hands on.
  return OnlyUnitZeroTextures();
}

bool OGLRenderer::BeginWhiteDraw(bool colorsWhite) {
  if (!colorsWhite || !WhiteModulateInPlace()) return false;
  record_.SetEnvironment(GL_REPLACE);
  ++whiteShortcutDraws_;
  return true;
}

void OGLRenderer::EndWhiteDraw() { record_.SetEnvironment(GL_MODULATE); }

}  // namespace Renderer

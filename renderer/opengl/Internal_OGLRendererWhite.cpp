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
  if (secondaryColorArray_ || IsCapabilityOn(GL_LIGHTING)) return false;
  if (!IsCapabilityOn(GL_TEXTURE_2D) && !IsCapabilityOn(GL_TEXTURE_1D)) return false;
  if (TextureEnvironment() != GL_MODULATE) return false;
  // A second unit would combine its texture with what unit 0 hands on.
  return OnlyUnitZeroTextures();
}

bool OGLRenderer::BeginWhiteDraw(bool colorsWhite) {
  if (!colorsWhite || !WhiteModulateInPlace()) return false;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  ++whiteShortcutDraws_;
  return true;
}

void OGLRenderer::EndWhiteDraw() { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE); }

}  // namespace Renderer

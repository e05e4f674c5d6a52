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
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

bool OGLRenderer::FlatTexelInPlace(std::uint8_t rgba[4], bool& replace) const {
  if (!flatShortcut_ || activeUnit_ != 0) return false;
  TextureOGL* texture = TextureInPlace();
  if (!texture || !texture->GetUniformTexel(rgba)) return false;
  if (!record_.IsOn(GL_TEXTURE_2D) || record_.IsOn(GL_LIGHTING)) return false;
  const std::int32_t environment = record_.Environment();
  if (environment != GL_REPLACE && environment != GL_MODULATE) return false;
  replace = environment == GL_REPLACE;
  // A second unit would combine its texture with what unit 0 hands on.
  return OnlyUnitZeroTextures();
}

bool OGLRenderer::BeginFlatDraw() {
  if (colorArray_ || secondaryColorArray_) return false;
  std::uint8_t rgba[4];
  bool replace = false;
  if (!FlatTexelInPlace(rgba, replace) || (!replace && !IsWhite(currentColor_))) return false;
  record_.Enable(GL_TEXTURE_2D, false);
  glColor4ub(rgba[0], rgba[1], rgba[2], rgba[3]);
  ++flatShortcutDraws_;
  return true;
}

void OGLRenderer::EndFlatDraw() {
  record_.Enable(GL_TEXTURE_2D, true);
  glColor4f(currentColor_.r, currentColor_.g, currentColor_.b, currentColor_.a);
}

}  // namespace Renderer

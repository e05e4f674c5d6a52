// What the draws ask of the state record about unit 0's texture.
#include <GL/gl.h>

#include <algorithm>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"

namespace Renderer {

// Answers from the state record whether unit 0's texture is the one bound, and whether generated
// coordinates or textures on higher units would bear on a draw.
bool OGLRenderer::GeneratesTextureCoordinates() const {
  return record_.IsOn(GL_TEXTURE_GEN_S) || record_.IsOn(GL_TEXTURE_GEN_T) || record_.IsOn(GL_TEXTURE_GEN_R) ||
         record_.IsOn(GL_TEXTURE_GEN_Q);
}

TextureOGL* OGLRenderer::TextureInPlace() const {
  // An empty slot or a texture of another class casts to null; a different name bound in the
  // record gives null too.
  auto* texture = dynamic_cast<TextureOGL*>(textures_[0].Get());
  return texture && record_.BoundTexture2D() == texture->GetTextureId() ? texture : nullptr;
}

bool OGLRenderer::OnlyUnitZeroTextures() const {
  if (!multitexture_) return true;
  const auto units = std::min(static_cast<std::uint32_t>(unitCount_), kTextureSlots);
  for (std::uint32_t unit = 1; unit < units; ++unit) {
    if (record_.IsOn(GL_TEXTURE_1D, unit) || record_.IsOn(GL_TEXTURE_2D, unit)) return false;
  }
  return true;
}

}  // namespace Renderer

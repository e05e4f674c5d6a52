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

bool OGLRenderer::OpaqueFragmentsInPlace() const {
  if (!opaqueShortcut_ || !blending_->enabled || activeUnit_ != 0) return false;
  if (blending_->source != kBlendSourceAlpha || blending_->destination != kBlendOneMinusSourceAlpha) return false;
  if (secondaryColorArray_ || record_.IsOn(GL_LIGHTING)) return false;
  auto* texture = dynamic_cast<TextureOGL*>(textures_[0].Get());
  if (!texture || !texture->IsOpaque() || !texture->IsBorderless()) return false;
  if (!record_.IsOn(GL_TEXTURE_2D) || record_.IsOn(GL_TEXTURE_1D)) return false;
  // A texture loaded since binds itself in the renderer's place.
  if (record_.BoundTexture2D() != texture->GetTextureId()) return false;
  // Replace hands on the texel's alpha, modulate times the colour's.
  const std::int32_t environment = record_.Environment();
  if (environment != GL_REPLACE && environment != GL_MODULATE) return false;
  // A second unit would combine its texture with what unit 0 hands on.
  return OnlyUnitZeroTextures();
}

bool OGLRenderer::BeginOpaqueDraw(bool colorsOpaque) {
  if (!colorsOpaque || !OpaqueFragmentsInPlace()) return false;
  glDisable(GL_BLEND);
  ++opaqueShortcutDraws_;
  return true;
}

void OGLRenderer::EndOpaqueDraw() { glEnable(GL_BLEND); }

}  // namespace Renderer

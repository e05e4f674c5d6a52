// Mipmapped textures drawn no smaller than they are. OpenGL picks the
// magnification filter of the base level wherever the level of detail is at
// most zero (the spec's lambda <= c with c >= 0), so a draw on which no
// pixel takes in more than one texel along either window axis reads exactly
// the texels of the magnification filter alone. Software GL still works out
// a level of detail for every pixel and keeps the code of both levels on the
// path, which costs it about a fifth of its fill: such a draw goes out with
// the minification filter set to the magnification one, and the texture
// gets its own filter back at once.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"

namespace Renderer {

namespace {

bool IsMipmapFilter(GLint filter) {
  return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
         filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

// The largest texel step per window pixel along x and y, squared, that
// still counts as one. Above one by a hair, so that a picture drawn at its
// own size and turned (a step of one up to rounding) counts; a level of
// detail this close to zero weighs the next level by far less than one
// step of an 8-bit colour.
constexpr double kMostTexelsSquared = 1.0 + 1e-4;

// Whether the triangle's texels lie at least a pixel apart along both
// window axes. Corners are in clip space (x, y, w) with texture
// coordinates (s, t, q); w and q must be the same at all three corners,
// so that the mapping is affine and its step the same over the triangle.
bool TexelsNoDenserThanPixels(const MappedCorner& a, const MappedCorner& b, const MappedCorner& c,
                              const double pixelsPerUnit[2], const double texelsPerUnit[2]) {
  if (a.w != b.w || a.w != c.w || !(a.w > 0.0f)) return false;
  if (a.q != b.q || a.q != c.q || a.q != 1.0f) return false;
  const double toX = pixelsPerUnit[0] / a.w;
  const double toY = pixelsPerUnit[1] / a.w;
  const double x1 = (static_cast<double>(b.x) - a.x) * toX, y1 = (static_cast<double>(b.y) - a.y) * toY;
  const double x2 = (static_cast<double>(c.x) - a.x) * toX, y2 = (static_cast<double>(c.y) - a.y) * toY;
  const double det = x1 * y2 - x2 * y1;
  // Too thin to be sure of: the caller keeps the mipmaps.
  if (!(std::fabs(det) >= 1e-6)) return false;
  const double s1 = (static_cast<double>(b.s) - a.s) * texelsPerUnit[0];
  const double s2 = (static_cast<double>(c.s) - a.s) * texelsPerUnit[0];
  const double t1 = (static_cast<double>(b.t) - a.t) * texelsPerUnit[1];
  const double t2 = (static_cast<double>(c.t) - a.t) * texelsPerUnit[1];
  // Texels per pixel along x and along y, each times det.
  const double sx = s1 * y2 - s2 * y1, tx = t1 * y2 - t2 * y1;
  const double sy = x1 * s2 - x2 * s1, ty = x1 * t2 - x2 * t1;
  const double limit = kMostTexelsSquared * det * det;
  return sx * sx + tx * tx <= limit && sy * sy + ty * ty <= limit;
}

}  // namespace

bool FillShortcuts::MipmapApplies(OGLRenderer& renderer, DrawFacts& facts) {
  if (facts.Took(Shortcut::kFlatTexture) || !facts.triangleList || !facts.unitZeroActive) return false;
  // The texture's own record of its filters and size, when it is the one
  // bound and knows them; otherwise the draw keeps its mipmaps.
  TextureOGL* texture = facts.texture;
  std::int32_t minification = 0, magnification = 0;
  std::uint32_t width = 0, height = 0;
  if (!texture || !texture->HasMipmaps() || !facts.texturing2D) return false;
  if (!texture->GetFilters(minification, magnification) || !texture->GetBaseLevelSize(width, height)) return false;
  if (!IsMipmapFilter(minification) || width == 0 || height == 0) return false;
  // Generated coordinates would not be the ones the corners carry.
  if (facts.generated || !renderer.CarryArrays(facts, true) || facts.drawn < 3) return false;
  // The corners of every triangle drawn, in drawing order.
  std::vector<MappedCorner>& corners = renderer.corners_;
  corners.resize(facts.drawn);
  for (std::size_t d = 0; d < facts.drawn; ++d) {
    const std::size_t v = facts.indices ? facts.indices[d] : d;
    const float* p = facts.positions + v * 4;
    const float* t = facts.texCoords + v * 4;
    corners[d] = MappedCorner{p[0], p[1], p[3], t[0], t[1], t[3]};
  }
  // Clip space spans two units across the viewport.
  const PAL::ViewRect& viewport = renderer.glViewport_;
  const double pixelsPerUnit[2] = {0.5 * viewport.width, 0.5 * viewport.height};
  const double texelsPerUnit[2] = {static_cast<double>(width), static_cast<double>(height)};
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
    if (!TexelsNoDenserThanPixels(corners[i], corners[i + 1], corners[i + 2], pixelsPerUnit, texelsPerUnit)) {
      return false;
    }
  }
  facts.keptFilter = minification;
  facts.droppedFilter = magnification;
  return true;
}

void FillShortcuts::MipmapBegin(OGLRenderer&, DrawFacts& facts) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, facts.droppedFilter);
}

void FillShortcuts::MipmapEnd(OGLRenderer&, const DrawFacts& facts) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, facts.keptFilter);
}

}  // namespace Renderer

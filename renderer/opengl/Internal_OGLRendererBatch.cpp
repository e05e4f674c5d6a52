// Batched drawing of the OpenGL renderer: a run of items that share the
// arrays, states and texture goes to OpenGL as one client-array draw, each
// item's vertices carried through its transforms on the CPU. llvmpipe spends
// far more on a draw call than on the few vertices of a sprite.
//
// The pixels must stay exactly those of one draw per item. OpenGL's fixed
// function multiplies the projection by the model-view matrix (float, in
// index order, as Math's product does) and the vertex by that product, the
// terms summed in column order, each product rounded before it is added
// (the project builds without contraction); with identity matrices loaded, the
// pre-transformed clip coordinates pass through unchanged. The texture
// matrix is handled the same way.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

// The fixed-function transform of (x, y, z, w) by a column-major matrix,
// term by term as the vertex stage sums it. A batch carries every item's
// vertices and texture coordinates through their matrices: the columns are
// taken once per item and each vertex sums the same products in the same
// order in four lanes.
class Transformer {
public:
  explicit Transformer(const float* m) {
#if defined(__SSE2__)
    for (int c = 0; c < 4; ++c) columns_[c] = _mm_loadu_ps(m + 4 * c);
#else
    m_ = m;
#endif
  }
  void operator()(float x, float y, float z, float w, float* out) const {
#if defined(__SSE2__)
    __m128 sum = _mm_mul_ps(_mm_set1_ps(x), columns_[0]);
    sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(y), columns_[1]), sum);
    sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(z), columns_[2]), sum);
    sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(w), columns_[3]), sum);
    _mm_storeu_ps(out, sum);
#else
    for (int r = 0; r < 4; ++r) {
      float sum = x * m_[r];
      sum = y * m_[4 + r] + sum;
      sum = z * m_[8 + r] + sum;
      sum = w * m_[12 + r] + sum;
      out[r] = sum;
    }
#endif
  }

private:
#if defined(__SSE2__)
  __m128 columns_[4];
#else
  const float* m_;
#endif
};

bool IsIdentity(const Math::Matrix4x4& matrix) {
  for (int i = 0; i < 16; ++i) {
    if (matrix.m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
  }
  return true;
}

}  // namespace

bool OGLRenderer::CanBatch() const {
  // Only plain textured triangles: colours, normals, lighting, fog and
  // generated coordinates would see the identity matrices.
  if (!batching_ || primitiveType_ != kTriangles || !vertexArray_ || !texCoordArray_) return false;
  if (colorArray_ || normalArray_ || secondaryColorArray_) return false;
  if (record_.IsOn(GL_LIGHTING) || record_.IsOn(GL_FOG)) return false;
  if (activeUnit_ != 0) return false;
  if (GeneratesTextureCoordinates()) return false;
  // A second unit would read its own coordinates through matrices the
  // batch does not carry.
  return OnlyUnitZeroTextures();
}

std::uint32_t OGLRenderer::FindBatchSources(std::uint32_t first, std::uint32_t last) {
  batchSources_.clear();
  batchSlots_.clear();
  // Each vertex is compared with the distinct ones before it: worth it for
  // quads and other small shapes, not for a large mesh.
  constexpr std::uint32_t kMostCompared = 16;
  const bool compare = last - first < kMostCompared;
  for (std::uint32_t k = first; k <= last; ++k) {
    const std::uint32_t index = ArrayIndex(k);
    // Vertices with the same bits in both arrays come out of the transforms
    // the same, so one copy serves them all.
    const float* v = vertexArray_ + static_cast<std::size_t>(index) * 3;
    const float* t = texCoordArray_ + static_cast<std::size_t>(index) * 2;
    std::uint32_t slot = compare ? 0 : static_cast<std::uint32_t>(batchSources_.size());
    while (slot < batchSources_.size()) {
      const std::uint32_t other = batchSources_[slot];
      if (std::memcmp(v, vertexArray_ + static_cast<std::size_t>(other) * 3, 3 * sizeof(float)) == 0 &&
          std::memcmp(t, texCoordArray_ + static_cast<std::size_t>(other) * 2, 2 * sizeof(float)) == 0) {
        break;
      }
      ++slot;
    }
    if (slot == batchSources_.size()) batchSources_.push_back(index);
    batchSlots_.push_back(slot);
  }
  return static_cast<std::uint32_t>(batchSources_.size());
}

void OGLRenderer::DrawBatch(const BatchDraw* draws, std::uint32_t count, std::uint32_t first, std::uint32_t last) {
  if (count == 0) return;
  if (last < first || count == 1 || !CanBatch()) {
    IRenderer::DrawBatch(draws, count, first, last);
    return;
  }
  const std::uint32_t perItem = last - first + 1;
  // Each distinct vertex of an item is carried through its transforms once
  // and the triangles index them (a quad's six corners are four), unless
  // every vertex is distinct.
  const std::uint32_t distinct = FindBatchSources(first, last);
  const bool indexed = distinct < perItem && !indexBuffer_;
  const std::uint32_t perItemOut = indexed ? distinct : perItem;
  const std::size_t vertices = static_cast<std::size_t>(perItemOut) * count;
  const std::size_t drawn = static_cast<std::size_t>(perItem) * count;
  bool colorsOpaque = true;
  bool colorsWhite = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    colorsOpaque = colorsOpaque && draws[i].color.a == 1.0f;
    colorsWhite = colorsWhite && IsWhite(draws[i].color);
  }
  // A texture of one colour: the texel as every vertex's colour, texturing
  // off (see Internal_OGLRendererFlat.cpp).
  std::uint8_t texel[4];
  bool replace = false;
  const bool flat = FlatTexelInPlace(texel, replace) && (replace || colorsWhite);
  // Modulated by white, the texels go out as they are, and the colour in
  // place serves every vertex.
  const bool white = !flat && colorsWhite && WhiteModulateInPlace();
  batchPositions_.resize(vertices * 4);
  batchTexCoords_.resize(vertices * 4);
  batchColors_.resize(white ? 0 : vertices * 4);
  float* position = batchPositions_.data();
  float* texCoord = batchTexCoords_.data();
  float* color = batchColors_.data();
  bool qOne = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    const BatchDraw& draw = draws[i];
    const Math::Matrix4x4 toClip = draw.clip ? *draw.clip : projection_ * (view_ * *draw.world);
    const bool textureIdentity = IsIdentity(*draw.texture);
    qOne = qOne && (textureIdentity || TextureMatrixKeepsQ(*draw.texture));
    const Transformer toClipSpace(toClip.m);
    const Transformer toTextureSpace(draw.texture->m);
    for (std::uint32_t k = 0; k < perItemOut; ++k) {
      const std::uint32_t index = indexed ? batchSources_[k] : batchSources_[batchSlots_[k]];
      const float* v = vertexArray_ + static_cast<std::size_t>(index) * 3;
      toClipSpace(v[0], v[1], v[2], 1.0f, position);
      const float* t = texCoordArray_ + static_cast<std::size_t>(index) * 2;
      if (textureIdentity) {
        texCoord[0] = t[0];
        texCoord[1] = t[1];
        texCoord[2] = 0.0f;
        texCoord[3] = 1.0f;
      } else {
        toTextureSpace(t[0], t[1], 0.0f, 1.0f, texCoord);
      }
      if (!white) {
        color[0] = draw.color.r;
        color[1] = draw.color.g;
        color[2] = draw.color.b;
        color[3] = draw.color.a;
        color += 4;
      }
      position += 4;
      texCoord += 4;
    }
    if (FillStillLight()) NoteFillOfCorners(position - std::size_t{perItemOut} * 4, perItemOut);
  }
  if (indexed) {
    batchIndices_.resize(drawn);
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t base = i * distinct;
      for (std::uint32_t k = 0; k < perItem; ++k) batchIndices_[at++] = base + batchSlots_[k];
    }
  }

  const Math::Matrix4x4 identity = Math::IdentityMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(identity.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(identity.m);
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(identity.m);
  if (multitexture_) GetExtensionEntryPoints().glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glVertexPointer(4, GL_FLOAT, 0, batchPositions_.data());
  glTexCoordPointer(4, GL_FLOAT, 0, batchTexCoords_.data());
  if (white) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  } else {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, batchColors_.data());
  }
  // Opacity first: drawn as a flat colour, the texture is no longer bound.
  const bool opaque = BeginOpaqueDraw(colorsOpaque);
  if (flat) {
    const float rgba[4] = {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f};
    for (std::size_t v = 0; v < vertices; ++v) std::copy(rgba, rgba + 4, &batchColors_[v * 4]);
    record_.Enable(GL_TEXTURE_2D, false);
    ++flatShortcutDraws_;
  }
  if (white) BeginWhiteDraw(true);
  const bool fetch = !flat && BeginTextureFetchDraw(white, qOne);
  const bool alphaOff = BeginAlphaTestOffDraw(opaque);
  std::int32_t mipmapFilter = 0;
  if (!flat && CouldDropMipmaps()) {
    // The corners of every triangle drawn, in drawing order.
    corners_.resize(drawn);
    for (std::size_t d = 0; d < drawn; ++d) {
      const std::size_t v = indexed ? batchIndices_[d] : d;
      const float* p = &batchPositions_[v * 4];
      const float* t = &batchTexCoords_[v * 4];
      corners_[d] = MappedCorner{p[0], p[1], p[3], t[0], t[1], t[3]};
    }
    mipmapFilter = DropMipmapsIfMagnified(corners_.data(), corners_.size());
  }
  const bool depthPass = BeginDepthPassDraw(batchPositions_.data(), vertices);
  NoteDraw();
  if (indexed) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(drawn), GL_UNSIGNED_INT, batchIndices_.data());
  } else {
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(drawn));
  }
  if (depthPass) EndDepthPassDraw();
  RestoreMipmaps(mipmapFilter);
  if (alphaOff) EndAlphaTestOffDraw();
  if (fetch) EndTextureFetchDraw();
  if (white) EndWhiteDraw();
  if (opaque) EndOpaqueDraw();
  if (flat) record_.Enable(GL_TEXTURE_2D, true);
  if (!white) glDisableClientState(GL_COLOR_ARRAY);

  // Leave everything as the last item drawn alone would have.
  glVertexPointer(3, GL_FLOAT, 0, vertexArray_);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoordArray_);
  const BatchDraw& lastDraw = draws[count - 1];
  currentColor_ = lastDraw.color;
  glColor4f(lastDraw.color.r, lastDraw.color.g, lastDraw.color.b, lastDraw.color.a);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_.m);
  world_ = *lastDraw.world;
  LoadModelView();
  textureMatrices_[0] = *lastDraw.texture;
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(textureMatrices_[0].m);
}

}  // namespace Renderer

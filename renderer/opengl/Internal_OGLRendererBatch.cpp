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

#include "math/Math_Wide.h"
#include "renderer/opengl/Internal_BatchTransforms.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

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

void OGLRenderer::IndexBatch(std::uint32_t count) {
  // Item i's indices are the first item's slots moved on by i items' worth
  // of distinct vertices: made for one batch, they serve the first items of
  // every later batch of the same slots, and only those beyond are made.
  const std::uint32_t perItem = static_cast<std::uint32_t>(batchSlots_.size());
  const std::uint32_t distinct = static_cast<std::uint32_t>(batchSources_.size());
  if (indexedSlots_ != batchSlots_ || indexedDistinct_ != distinct) {
    indexedSlots_ = batchSlots_;
    indexedDistinct_ = distinct;
    batchIndices_.clear();
  }
  const std::uint32_t made = static_cast<std::uint32_t>(batchIndices_.size() / perItem);
  if (made >= count) return;
  batchIndices_.resize(static_cast<std::size_t>(perItem) * count);
  std::uint32_t* at = batchIndices_.data() + static_cast<std::size_t>(perItem) * made;
  for (std::uint32_t i = made; i < count; ++i) {
    const std::uint32_t base = i * distinct;
    for (std::uint32_t k = 0; k < perItem; ++k) *at++ = base + batchSlots_[k];
  }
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
  DrawFacts facts = FactsOfBatch(draws, count);
  batchPositions_.resize(vertices * 4);
  batchTexCoords_.resize(vertices * 4);
  float* position = batchPositions_.data();
  float* texCoord = batchTexCoords_.data();
  // Every item carries the same vertices: each coordinate of each, in every
  // lane, is made once for the batch (x, y, z, s, t).
  using Math::Float4;
  constexpr std::size_t kSplats = 5;
  batchCorners_.resize(std::size_t{perItemOut} * kSplats);
  for (std::uint32_t k = 0; k < perItemOut; ++k) {
    const std::uint32_t index = indexed ? batchSources_[k] : batchSources_[batchSlots_[k]];
    const float* v = vertexArray_ + static_cast<std::size_t>(index) * 3;
    const float* t = texCoordArray_ + static_cast<std::size_t>(index) * 2;
    Float4* splats = &batchCorners_[std::size_t{k} * kSplats];
    splats[0] = Float4::Splat(v[0]);
    splats[1] = Float4::Splat(v[1]);
    splats[2] = Float4::Splat(v[2]);
    splats[3] = Float4::Splat(t[0]);
    splats[4] = Float4::Splat(t[1]);
  }
  const Float4* corners = batchCorners_.data();
  const Float4 zero = Float4::Splat(0.0f);
  const Float4 one = Float4::Splat(1.0f);
  const ClipProduct toClipOf(projection_, view_);
  const std::size_t itemFloats = std::size_t{perItemOut} * 4;
  DepthLook depthLook;
  for (std::uint32_t i = 0; i < count; ++i) {
    const BatchDraw& draw = draws[i];
    const MatrixColumns toClip = draw.clip ? MatrixColumns::Of(*draw.clip) : toClipOf(*draw.world);
    if (perItemOut == 4) {
      // A quad's corners: the depth pass's look at them and their box on
      // screen are taken from the lanes.
      Float4 clip[4];
      for (std::size_t k = 0; k < 4; ++k) {
        const Float4* splats = corners + k * kSplats;
        clip[k] = TransformPoint(splats[0], splats[1], splats[2], one, toClip);
        clip[k].Store(position + k * 4);
      }
      Transpose(clip[0], clip[1], clip[2], clip[3]);
      depthLook.AddFour(clip[2], clip[3]);
      if (schedule_.FillStillLight()) schedule_.NoteFillOfFour(clip[0], clip[1], clip[3], glViewport_);
    } else {
      for (std::uint32_t k = 0; k < perItemOut; ++k) {
        const Float4* splats = corners + std::size_t{k} * kSplats;
        TransformPoint(splats[0], splats[1], splats[2], one, toClip).Store(position + std::size_t{k} * 4);
      }
      if (schedule_.FillStillLight()) schedule_.NoteFillOfCorners(position, perItemOut, glViewport_);
    }
    position += itemFloats;
  }
  // The texture coordinates, in a pass of their own: an item whose texture
  // matrix has the bits of the item before's has its coordinates, copied.
  MatrixColumns texture{};
  bool qOne = true;
  for (std::uint32_t i = 0; i < count; ++i, texCoord += itemFloats) {
    const MatrixColumns itemTexture = MatrixColumns::Of(*draws[i].texture);
    if (i != 0 && itemTexture == texture) {
      const float* before = texCoord - itemFloats;
      if (itemFloats == 16) {
        Float4::Load(before).Store(texCoord);
        Float4::Load(before + 4).Store(texCoord + 4);
        Float4::Load(before + 8).Store(texCoord + 8);
        Float4::Load(before + 12).Store(texCoord + 12);
      } else {
        std::memcpy(texCoord, before, itemFloats * sizeof(float));
      }
      continue;
    }
    texture = itemTexture;
    const bool textureIdentity = IsIdentity(*draws[i].texture);
    qOne = qOne && (textureIdentity || TextureMatrixKeepsQ(*draws[i].texture));
    for (std::uint32_t k = 0; k < perItemOut; ++k) {
      const Float4* splats = corners + std::size_t{k} * kSplats;
      float* out = texCoord + std::size_t{k} * 4;
      if (textureIdentity) {
        out[0] = splats[3].Lane<0>();
        out[1] = splats[4].Lane<0>();
        out[2] = 0.0f;
        out[3] = 1.0f;
      } else {
        TransformPoint(splats[3], splats[4], zero, one, texture).Store(out);
      }
    }
  }
  if (indexed) IndexBatch(count);
  facts.qOne = qOne;
  facts.depthLook = perItemOut == 4 ? &depthLook : nullptr;
  facts.positions = batchPositions_.data();
  facts.texCoords = batchTexCoords_.data();
  facts.indices = indexed ? batchIndices_.data() : nullptr;
  facts.vertices = vertices;
  facts.drawn = drawn;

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
  BeginShortcuts(facts);
  // Each item's colour at its vertices, unless one colour serves them all:
  // white for a texture modulated by white going out replacing, the texel
  // for a texture of one colour (both set by their shortcuts' begin).
  const bool oneColor = facts.Took(Shortcut::kWhiteModulate) || facts.Took(Shortcut::kFlatTexture);
  if (facts.Took(Shortcut::kWhiteModulate)) glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (!oneColor) {
    batchColors_.resize(vertices * 4);
    float* color = batchColors_.data();
    for (std::uint32_t i = 0; i < count; ++i) {
      const Math::Color& c = draws[i].color;
      for (std::uint32_t k = 0; k < perItemOut; ++k, color += 4) {
        color[0] = c.r;
        color[1] = c.g;
        color[2] = c.b;
        color[3] = c.a;
      }
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, batchColors_.data());
  }
  schedule_.NoteDraw();
  if (indexed) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(drawn), GL_UNSIGNED_INT, batchIndices_.data());
  } else {
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(drawn));
  }
  EndShortcuts(facts);
  if (!oneColor) glDisableClientState(GL_COLOR_ARRAY);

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

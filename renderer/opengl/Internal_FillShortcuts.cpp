// The list of draw shortcuts, the facts of a draw they look at, and the
// taking and undoing of the shortcuts around a draw.
#include "renderer/opengl/Internal_FillShortcuts.h"

#include <GL/gl.h>

#include "math/Math_Wide.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"

namespace Renderer {

// The table and the Shortcut enumeration expand the same macro list, so a row's position equals
// its enumerator's value and a new row lengthens both together.
const std::array<FillShortcutRow, kDrawShortcutCount>& FillShortcuts::DrawRows() {
  static constexpr std::array<FillShortcutRow, kDrawShortcutCount> kRows = {{
#define HVX_SHORTCUT_ROW(Name, text) {Shortcut::k##Name, text, &Name##Applies, &Name##Begin, &Name##End},
      HVX_DRAW_SHORTCUTS(HVX_SHORTCUT_ROW)
#undef HVX_SHORTCUT_ROW
  }};
  return kRows;
}

void OGLRenderer::BeginShortcuts(DrawFacts& facts) {
  for (const FillShortcutRow& row : FillShortcuts::DrawRows()) {
    // The switch is tested first, so the hook of a shortcut that is off never runs or alters the
    // facts. Each applies runs after the begins of the rows before it and therefore sees their
    // state changes as well as their bits in taken: opaque blend (0) and alpha test (4) together
    // leave 0x11.
    if (!shortcuts_.IsOn(row.shortcut) || !row.applies(*this, facts)) continue;
    row.begin(*this, facts);
    facts.taken |= 1u << static_cast<unsigned>(row.shortcut);
    shortcuts_.NoteTaken(row.shortcut);
  }
}

void OGLRenderer::EndShortcuts(const DrawFacts& facts) {
  const auto& rows = FillShortcuts::DrawRows();
  // Undone in reverse, so each end finds the state its own begin left. The bits in facts decide,
  // not the switches, so the caller must pass the same facts that BeginShortcuts filled.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (facts.Took(row->shortcut)) row->end(*this, facts);
  }
}

namespace {

// The state in place, as every draw's facts have it.
void FactsOfState(const GLStateRecord& record, DrawFacts& facts) {
  facts.texturing1D = record.IsOn(GL_TEXTURE_1D);
  facts.texturing2D = record.IsOn(GL_TEXTURE_2D);
  facts.environment = record.Environment();
  facts.lighting = record.IsOn(GL_LIGHTING);
  facts.fog = record.IsOn(GL_FOG);
}

}  // namespace

DrawFacts OGLRenderer::FactsOfDraw() {
  DrawFacts facts;
  FactsOfState(record_, facts);
  facts.generated = GeneratesTextureCoordinates();
  // With a colour array in place its contents are not examined, so the draw counts as neither
  // opaque nor white even if every entry is.
  facts.colorsOpaque = !colorArray_ && currentColor_.a == 1.0f;
  facts.colorsWhite = !colorArray_ && IsWhite(currentColor_);
  facts.callerColors = colorArray_ || secondaryColorArray_;
  facts.secondaryColors = secondaryColorArray_ != nullptr;
  facts.qOne = texCoordArray_ != nullptr && TextureMatrixKeepsQ(textureMatrices_[0]);
  facts.filledTriangles = DrawsTriangles() && filling_->mode == kFillSolid;
  facts.triangleList = primitiveType_ == kTriangles;
  facts.unitZeroActive = activeUnit_ == 0;
  facts.unitZeroAlone = OnlyUnitZeroTextures();
  facts.texture = TextureInPlace();
  facts.vertices = facts.drawn = drawCount_;
  return facts;
}

DrawFacts OGLRenderer::FactsOfBatch(const BatchDraw* draws, std::uint32_t count) {
  // Only plain textured triangles of unit 0 batch (see CanBatch).
  DrawFacts facts;
  FactsOfState(record_, facts);
  facts.generated = GeneratesTextureCoordinates();
  facts.batch = true;
  // Each lane says whether that channel of every colour so far is 1 (no
  // more than 1 and no less: a NaN is neither).
  using Math::Float4;
  static_assert(sizeof(Math::Color) == 4 * sizeof(float), "a colour is its four channels");
  const Float4 one = Float4::Splat(1.0f);
  // Starts with every bit set, the neutral value for And; a batch of no draws would thus count as
  // opaque and white.
  Float4 ones = Float4::SplatBits(0xFFFFFFFFu);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Float4 color = Float4::Load(&draws[i].color.r);
    ones = And(ones, And(LessEqual(color, one), LessEqual(one, color)));
  }
  // One bit a channel, red lowest and alpha highest: a single colour (1, 0.5, 1, 1) gives 0xD,
  // which is opaque but not white.
  const int channels = SignBits(ones);
  facts.colorsOpaque = (channels & 0x8) != 0;
  facts.colorsWhite = channels == 0xF;
  facts.filledTriangles = filling_->mode == kFillSolid;
  facts.triangleList = true;
  facts.unitZeroActive = true;
  facts.unitZeroAlone = true;
  facts.texture = TextureInPlace();
  return facts;
}

// Makes the single draw's transformed vertices on demand, and answers false when the arrays cannot
// supply them. The pointers in facts mark what is already made, so several shortcuts can ask
// within one draw and the work is done once. They point into the renderer's own buffers, which the
// next draw that gets here refills.
bool OGLRenderer::CarryArrays(DrawFacts& facts, bool texCoords) {
  if (facts.batch) return true;
  if (!vertexArray_ || drawCount_ == 0 || UsesBufferObjects() || (texCoords && !texCoordArray_)) return false;
  if (!facts.positions) {
    const Math::Matrix4x4 toClip = projection_ * modelView_;
    const float* m = toClip.m;
    drawPositions_.resize(std::size_t{drawCount_} * 4);
    for (std::uint32_t k = 0; k < drawCount_; ++k) {
      // Indices are resolved here, three floats a vertex, so the result lies in drawing order and
      // facts.indices can stay null.
      const float* v = vertexArray_ + static_cast<std::size_t>(ArrayIndex(drawFirst_ + k)) * 3;
      float* out = &drawPositions_[std::size_t{k} * 4];
      // The position's w is taken as 1, so the fourth column is added unmultiplied.
      for (int r = 0; r < 4; ++r) out[r] = v[0] * m[r] + v[1] * m[4 + r] + v[2] * m[8 + r] + m[12 + r];
    }
    facts.positions = drawPositions_.data();
  }
  if (texCoords && !facts.texCoords) {
    const float* m = textureMatrices_[0].m;
    drawTexCoords_.resize(std::size_t{drawCount_} * 4);
    for (std::uint32_t k = 0; k < drawCount_; ++k) {
      const float* c = texCoordArray_ + static_cast<std::size_t>(ArrayIndex(drawFirst_ + k)) * 2;
      float* out = &drawTexCoords_[std::size_t{k} * 4];
      // With r = 0 and q = 1 the third column drops out; an identity matrix turns (s, t) into (s,
      // t, 0, 1).
      for (int r = 0; r < 4; ++r) out[r] = c[0] * m[r] + c[1] * m[4 + r] + m[12 + r];
    }
    facts.texCoords = drawTexCoords_.data();
  }
  return true;
}

}  // namespace Renderer

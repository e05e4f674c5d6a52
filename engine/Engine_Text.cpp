/*
 * Lays a string out as textured quads and submits them as one render item. A render reaches Layout
 * through RenderSelf; Layout calls BuildMesh when the text or font has changed, culls by the
 * resulting rectangle and fills in the item. The mesh and the laidOut_ record must change
 * together, since IsLaidOut judges the mesh by that record alone. Load replaces the text, effect,
 * mesh and font after the whole stream has been read.
 */
#include "engine/Engine_Text.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/Engine_RenderItem.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_SpriteAnimation.h"
#include "math/Math_BoundingBox.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

HVX_REGISTER_CLASS(Text, "Engine::Text")

namespace {

// The last index is inclusive: two characters make 12 vertices, 0 to 11. The test for zero keeps 6
// * length - 1 from wrapping round for an empty string.
MeshGroup TextGroup(std::size_t length) {
  MeshGroup group;
  group.first = 0;
  group.last = length ? static_cast<std::uint32_t>(6 * length - 1) : 0;
  group.reserved = -1;
  group.transparent = true;
  return group;
}

// Characters that draw nothing still get six vertices, all in one point, so the vertex count stays
// at the six per character that TextGroup counts on.
void AddEmptyQuad(Mesh& mesh) {
  for (int i = 0; i < 6; ++i) {
    mesh.AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
    mesh.AddTexCoord(Math::Vector2D(0.0f, 0.0f));
  }
}

}  // namespace

Core::SmartPtr<Renderer::Effect> Text::MakeEffect(bool sharp) {
  return sharp ? Renderer::CreateSharpTextEffect() : Renderer::CreateTextEffect();
}

Text::Text() : Text(Core::String(), false) {}

Text::Text(const Core::String& text, bool sharp) : text_(text), sharp_(sharp ? 1 : 0), effect_(MakeEffect(sharp)) {
  ResetMesh();
}

// The mesh is cloned because each text writes its own vertices, while the font and the effect are
// shared with the original. The layout record is copied along with the mesh it describes.
Text::Text(const Text& other)
    : Node(other),
      text_(other.text_),
      mesh_(other.mesh_ ? static_cast<Mesh*>(other.mesh_->Clone()) : nullptr),
      font_(other.font_),
      color_(other.color_),
      opacity_(other.opacity_),
      offset_(other.offset_),
      sharp_(other.sharp_),
      extra1_(other.extra1_),
      extra2_(other.extra2_),
      effect_(other.effect_),
      extra3_(other.extra3_),
      extra4_(other.extra4_),
      laidOut_(other.laidOut_) {}

Text::~Text() = default;

Core::Object* Text::Clone() const { return HVX_NEW Text(*this); }

// Needs text_ and effect_ to be set already, as the new mesh takes its group from one and its
// effect from the other. The layout record is cleared because it described the old mesh.
void Text::ResetMesh() {
  laidOut_ = LaidOut();
  mesh_ = HVX_NEW Mesh();
  mesh_->AddGroup(TextGroup(text_.size()));
  mesh_->AddEffect(Core::SmartPtr<Core::Object>(effect_.Get()));
}

void Text::Update(float time) { RunUpdateCallback(time); }

void Text::Render(const Math::Frustum& frustum) {
  (void)frustum;
  RenderSelf();
}

void Text::RenderTree() { RenderSelf(); }

void Text::RenderSelf() {
  if (visible && !text_.empty() && !sharp_) Layout();
}

// The rectangle starts inside out so that the first glyph sets all four sides. It stays that way
// when the result is false, which also happens for a string of blanks whose mesh has been filled,
// so callers must not use the sides then.
bool Text::BuildMesh(float& left, float& bottom, float& right, float& top) {
  left = FLT_MAX;
  bottom = FLT_MAX;
  right = -FLT_MAX;
  top = -FLT_MAX;
  // Cleared before the early return, so a text without a font never counts as laid out.
  laidOut_ = LaidOut();
  if (!font_ || text_.empty()) return false;

  const BitmapFont& font = *font_;
  const float c = static_cast<float>(font.GetCellSize());
  Mesh& mesh = *mesh_;
  mesh.Clear();
  mesh.AddGroup(TextGroup(text_.size()));
  effect_->SetTexture(1, font.GetTexture());
  const std::uint32_t vertexCount = static_cast<std::uint32_t>(6 * text_.size());
  mesh.ReservePositions(vertexCount);
  mesh.ReserveTexCoords(vertexCount);

  const Glyph space = font.GetGlyph(' ');
  float penX = 0.0f;
  float penY = 0.0f;
  bool anyGlyph = false;
  for (char character : text_) {
    const int code = static_cast<std::int8_t>(character);
    if (code == 10) {
      penY -= font.GetLineHeight();
      penX = 0.0f;
      AddEmptyQuad(mesh);
    } else if (code == 32) {
      penX += static_cast<float>(space.g2);
      AddEmptyQuad(mesh);
    } else if (code == 9) {
      // A tab is four spaces wide wherever it stands; there are no tab stops. The product is
      // formed in 64 bits so that it cannot overflow.
      penX += static_cast<float>(4 * static_cast<std::int64_t>(space.g2));
      AddEmptyQuad(mesh);
    } else if (code == 13) {
      // A carriage return leaves the pen alone, so "\r\n" breaks the line once.
      AddEmptyQuad(mesh);
    } else {
      const Glyph glyph = font.GetGlyph(character);
      const float* t = font.GetGlyphTexCoords(character);
      float offset = glyph.g6;
      // At the start of a line g6 is used unrounded and g7 is not added. With g2 = 10, g6 = 1.5
      // and g7 = 2 for two glyphs, the first quad starts at -1.5 and leaves the pen at 8; the
      // second moves the pen to 10, starts at 10 - 2 = 8 and leaves it at 18.
      if (penX != 0.0f) {
        offset = std::ceil(glyph.g6);
        penX += static_cast<float>(glyph.g7);
      }
      const float x0 = penX;
      penX += static_cast<float>(glyph.g2);
      if (penX != 0.0f) penX -= static_cast<float>(glyph.g7);

      const Math::Vector3D q0(x0 - offset, penY, 0.0f);
      const Math::Vector3D q1(q0.x + c, q0.y, 0.0f);
      const Math::Vector3D q2(q0.x + c, q0.y + c, 0.0f);
      const Math::Vector3D q3(q0.x, q0.y + c, 0.0f);
      // Two triangles sharing the diagonal from q0 to q2. The texture coordinates below must
      // follow the same corner order.
      for (const Math::Vector3D& q : {q0, q1, q2, q2, q3, q0}) mesh.AddPosition(q);
      for (int corner : {0, 1, 2, 2, 3, 0}) mesh.AddTexCoord(Math::Vector2D(t[2 * corner], t[2 * corner + 1]));
      left = std::fmin(left, q3.x);
      top = std::fmax(top, q3.y);
      right = std::fmax(right, q1.x);
      bottom = std::fmin(bottom, q1.y);
      anyGlyph = true;
    }
  }
  laidOut_.valid = true;
  laidOut_.anyGlyph = anyGlyph;
  laidOut_.text = text_;
  laidOut_.font = font_;
  laidOut_.left = left;
  laidOut_.bottom = bottom;
  laidOut_.right = right;
  laidOut_.top = top;
  return anyGlyph;
}

void Text::Layout() {
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!font_ || !queue) return;  // a text is given its font before it is drawn
  // Most texts keep their string for many frames: laying it out again
  // would rebuild the same six vertices per character every frame.
  float left, bottom, right, top;
  bool anyGlyph;
  if (IsLaidOut()) {
    // The effect is shared with copies of this text, and a copy in another font may have set its
    // own texture on it since the last layout.
    effect_->SetTexture(1, font_->GetTexture());
    anyGlyph = laidOut_.anyGlyph;
    left = laidOut_.left;
    bottom = laidOut_.bottom;
    right = laidOut_.right;
    top = laidOut_.top;
  } else {
    anyGlyph = BuildMesh(left, bottom, right, top);
  }

  const Math::Matrix4x4& parent = ParentTransformation();
  // Only glyph quads widen the box; a string of blanks has nothing to cull.
  if (!hudObject && anyGlyph) {
    Math::BoundingBox box;
    box.SetExtents(Math::Vector3D(left, bottom, -1.0f), Math::Vector3D(right, top, 0.0f));
    // The rectangle is in text units, so its corners are taken through the parent's transformation
    // before the culling test.
    for (Math::Vector3D& corner : box.corners) corner = parent * corner;
    if (IsCulled(box)) return;
  }
  RenderItem item;
  item.effect = effect_;
  item.mesh = mesh_;
  item.overlay = hudObject;
  // The alpha comes from opacity_ alone; the alpha of color_ is not used here.
  item.color = Math::Color(color_.r, color_.g, color_.b, opacity_);
  item.groupIndex = 0;
  item.worldMatrix = parent;
  item.primitiveType = Renderer::kTriangles;
  queue->Submit(item);
}

// Splits at both kinds of slash and skips empty parts, so "D:\old\Small\\small.fnt" yields the
// folder "Small" and the file "small.fnt" whatever came before them.
Core::String Text::RelocateFontName(const Core::String& storedName) {
  std::vector<Core::String> parts;
  Core::String part;
  for (char character : storedName) {
    if (character == '\\' || character == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(character);
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (parts.size() < 2) return Core::String();
  const Core::String& folder = parts[parts.size() - 2];
  const Core::String& file = parts[parts.size() - 1];
  if (!SpriteAnimation::IsBareFileName(folder) || !SpriteAnimation::IsBareFileName(file)) return Core::String();
  return Core::ToCoreString(PAL::GetExecutableFolder()) + "\\Resources\\Fonts\\" + folder + "\\" + file;
}

void Text::Save(Core::File& file) {
  SaveNodePart(file);
  file << text_;
  file << (font_ ? font_->GetName() : Core::String());
  Math::WriteRGBA(file, color_);
  Core::WriteF32(file, opacity_);
  Math::WriteVector2D(file, offset_);
  Core::WriteU8(file, sharp_);
  for (float value : {extra1_, extra2_, extra3_, extra4_}) Core::WriteF32(file, value);
}

// Everything is read into locals first, so a failed stream or an overlong text leaves this text
// unchanged.
void Text::Load(Core::File& file) {
  Internal::NodeLoadScope scope(this);
  NodeRecord record;
  ReadNodePart(file, record);
  Core::String text;
  Core::String fontName;
  file >> text >> fontName;
  const Math::Color color = Math::ReadRGBA(file);
  const float opacity = Core::ReadF32(file);
  const Math::Vector2D offset = Math::ReadVector2D(file);
  const std::uint8_t sharp = Core::ReadU8(file);
  float extras[4];
  for (float& value : extras) value = Core::ReadF32(file);
  if (text.size() > kMaxStreamedText) file.SetFailed();
  if (file.Failed()) return;

  CommitNodePart(record);
  text_ = std::move(text);
  color_ = color;
  opacity_ = opacity;
  offset_ = offset;
  sharp_ = sharp ? 1 : 0;
  extra1_ = extras[0];
  extra2_ = extras[1];
  extra3_ = extras[2];
  extra4_ = extras[3];
  effect_ = MakeEffect(sharp_ != 0);
  // Comes after the new text and effect are in place, because the mesh is set up from both.
  ResetMesh();
  font_ = HVX_NEW BitmapFont(RelocateFontName(fontName));
}

}  // namespace Engine

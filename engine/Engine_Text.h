#pragma once
// The scene-graph leaf that shows a string in a bitmap font: it lays the
// string out into its own mesh (six vertices per character) and submits one
// render item for the whole string at every render. The mesh is laid out
// again only when the text or the font differs from the last layout.

#include <cstdint>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_Mesh.h"
#include "engine/Engine_Node.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {

class Text : public Node {
  HVX_DECLARE_CLASS(Text)

public:
  // Longest string a stream may hold for one text.
  static constexpr std::uint32_t kMaxStreamedText = 1u << 20;

  Text();
  Text(const Core::String& text, bool sharp);
  Text(const Text& other);
  ~Text() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // The font comes back by the last two components of its stored name,
  // under the fonts folder beside the executable.
  void Load(Core::File& file) override;

  void Update(float time) override;
  void Render(const Math::Frustum& frustum) override;
  void RenderTree() override;
  void RenderSelf() override;

  void SetText(const Core::String& text) { text_ = text; }
  const Core::String& GetText() const { return text_; }
  void SetFont(Core::SmartPtr<BitmapFont> font) { font_ = std::move(font); }
  Core::SmartPtr<BitmapFont> GetFont() const { return font_; }
  void SetColor(const Math::Color& color) { color_ = color; }
  const Math::Color& GetColor() const { return color_; }
  void SetOpacity(float opacity) { opacity_ = opacity; }
  float GetOpacity() const { return opacity_; }
  void SetOffset(const Math::Vector2D& offset) { offset_ = offset; }
  const Math::Vector2D& GetOffset() const { return offset_; }
  bool IsSharp() const { return sharp_ != 0; }
  Core::SmartPtr<Mesh> GetMesh() const { return mesh_; }
  Core::SmartPtr<Renderer::Effect> GetEffect() const { return effect_; }

  // Fills the mesh with the glyph quads and returns the laid-out rectangle
  // (text units, y up). False when there is nothing to lay out.
  bool BuildMesh(float& left, float& bottom, float& right, float& top);
  // Whether the mesh holds the layout of the current text in the current
  // font (a render then reuses it).
  bool IsLaidOut() const { return laidOut_.valid && laidOut_.font == font_ && laidOut_.text == text_; }

  // Where a font stored under this name is looked for now: the fonts folder
  // beside the executable, followed by the name's last two components (the
  // font's folder and file). The default font's name when they are missing
  // or not plain names.
  static Core::String RelocateFontName(const Core::String& storedName);

private:
  void Layout();
  static Core::SmartPtr<Renderer::Effect> MakeEffect(bool sharp);
  void ResetMesh();

  Core::String text_;
  Core::SmartPtr<Mesh> mesh_;
  Core::SmartPtr<BitmapFont> font_;
  Math::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity_ = 1.0f;
  Math::Vector2D offset_{0.0f, 0.0f};
  std::uint8_t sharp_ = 0;
  float extra1_ = 0.0f;
  float extra2_ = 0.0f;
  Core::SmartPtr<Renderer::Effect> effect_;
  float extra3_ = 1.0f;
  float extra4_ = 0.0f;
  // What the mesh was last laid out from, and the rectangle it came to.
  // The font is held, so a new font can never be taken for it by address.
  struct LaidOut {
    bool valid = false;
    bool anyGlyph = false;
    Core::String text;
    Core::SmartPtr<BitmapFont> font;
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
  };
  LaidOut laidOut_;
};

}  // namespace Engine

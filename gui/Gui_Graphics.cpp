/*
 * Turns rectangles and strings into clipped, textured quads and passes them to the engine's render
 * queue. A Prepare call writes geometry, colour and depth into the caller's context from the state
 * set at that moment, and the matching Draw call queues that context if it is marked visible.
 * Clip, depth, opacity, colour, flips and smoothing stay set between calls, so a drawing routine
 * calls Reset first and then sets what it needs.
 */
#include "gui/Gui_Graphics.h"

#include <cmath>

#include "core/Core_File.h"
#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_Streams.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_IRenderer.h"

namespace GUI {

namespace {

// A plain pointer that owns nothing: SetInstance fills it, and the destructor clears it only if it
// still names the object going away.
Graphics* g_graphics = nullptr;

// Longest font name taken back from a stream.
constexpr std::uint32_t kMaxFontNameLength = 4096;

// The queue of this frame, when the engine has one.
void Queue(Core::SmartPtr<Engine::ScreenObject> object) {
  if (Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent()) queue->AddScreenObject(std::move(object));
}

}  // namespace

Graphics* Graphics::GetInstance() { return g_graphics; }
void Graphics::SetInstance(Graphics* graphics) { g_graphics = graphics; }

Graphics::Graphics() {
  imageEffect_ = HVX_NEW ImageEffect(Renderer::kFilterNearest);
  smoothImageEffect_ = HVX_NEW ImageEffect(Renderer::kFilterLinear);
  smoothImageEffect_->UpdateStates();
  clip_ = GetScreenRectangle();
  textEffect_ = Renderer::CreateTextEffect();
  whiteTexture_ = Renderer::GetTexture(GetSkinsFilePath("White.png"), true);
}

Graphics::~Graphics() {
  if (g_graphics == this) g_graphics = nullptr;
}

std::int32_t Graphics::GetScreenWidth() {
  // Without a renderer the default-constructed settings supply the answer.
  Renderer::RendererSettings settings;
  if (Core::SmartPtr<Renderer::IRenderer> renderer = Renderer::GetRenderer()) renderer->GetSettings(settings);
  return static_cast<std::int32_t>(settings.width);
}

std::int32_t Graphics::GetScreenHeight() {
  Renderer::RendererSettings settings;
  if (Core::SmartPtr<Renderer::IRenderer> renderer = Renderer::GetRenderer()) renderer->GetSettings(settings);
  return static_cast<std::int32_t>(settings.height);
}

NRectangle Graphics::GetScreenRectangle() {
  return NRectangle(0.0f, 0.0f, static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()));
}

// White at full opacity leaves texture colours as they are. The font is not reset.
void Graphics::Reset() {
  clip_ = GetScreenRectangle();
  depth_ = 0.0f;
  opacity_ = 1.0f;
  modulationColor_ = Math::Color(1.0f, 1.0f, 1.0f, 1.0f);
  flipHorizontal_ = 0;
  flipVertical_ = 0;
  stippleFactor_ = 1;
  stipplePattern_ = 0xAAAA;
  stippleEnabled_ = 0;
  smoothImages_ = 0;
}

void Graphics::PrepareImage(const Core::SmartPtr<Engine::TextRenderContext>& context, const TRectangle& rectangle,
                            const Core::SmartPtr<Renderer::ITexture>& texture) {
  if (!context) return;
  TRectangle clipped;
  // With nothing left inside the clip only the visible flag changes; the context keeps its earlier
  // geometry, which DrawImage then skips.
  if (!TRectangle::Clip(clipped, rectangle, clip_)) {
    context->visible = 0;
    return;
  }
  context->visible = 1;
  context->effect = smoothImages_ ? smoothImageEffect_ : imageEffect_;
  context->texture = texture;
  // Alpha comes from opacity_; the modulation colour's own alpha is not used.
  context->color = Math::Color(modulationColor_.r, modulationColor_.g, modulationColor_.b, opacity_);
  const float right = clipped.GetRight();
  const float top = clipped.GetTop();
  context->corners[0] = Math::Vector3D(clipped.left, clipped.bottom, 0.0f);
  context->corners[1] = Math::Vector3D(right, clipped.bottom, 0.0f);
  context->corners[2] = Math::Vector3D(right, top, 0.0f);
  context->corners[3] = Math::Vector3D(clipped.left, top, 0.0f);
  // Which corner of the clipped rectangle each context corner takes.
  static constexpr unsigned kOrder[4][4] = {
      {0, 1, 2, 3},  // upright
      {3, 2, 1, 0},  // mirrored top-bottom
      {1, 0, 3, 2},  // mirrored left-right
      {2, 3, 0, 1},  // both
  };
  // Vertical adds 1 and horizontal 2. With horizontal alone, row 2 gives the bottom-left corner
  // the texture coordinate of the bottom-right one, so the picture is mirrored while the corners
  // stay put.
  const unsigned flip = (flipVertical_ ? 1u : 0u) + (flipHorizontal_ ? 2u : 0u);
  for (unsigned k = 0; k < 4; ++k) context->texCoords[k] = clipped.GetTexCoord(kOrder[flip][k]);
  context->depth = depth_;
}

void Graphics::DrawImage(const Core::SmartPtr<Engine::TextRenderContext>& context) {
  if (context && context->visible) Queue(context);
}

void Graphics::PrepareText(const Core::SmartPtr<Engine::StringRenderContext>& context, float x, float y,
                           const Core::String& text, const Core::SmartPtr<Engine::BitmapFont>& font) {
  if (!context) return;
  // A context can be prepared again, so the old quads must go before new ones are appended.
  context->Clear();
  if (!font) {
    context->visible = 0;
    return;
  }
  float w = 0.0f;
  float h = 0.0f;
  font->MeasureText(text, w, h);
  NRectangle overlap;
  if (!NRectangle::Intersect(overlap, NRectangle(x, y, w, h), clip_)) {
    context->visible = 0;
    return;
  }
  context->visible = 1;
  context->positions.reserve(text.size() * 4);
  context->texCoords.reserve(text.size() * 4);
  context->indices.reserve(text.size() * 6);

  const float spaceAdvance = static_cast<float>(font->GetGlyph(' ').g2);
  const float lineHeight = font->GetLineHeight();
  const float cell = static_cast<float>(font->GetCellSize());
  float pen = x;
  float line = y;
  std::uint32_t k = 0;
  for (const char raw : text) {
    // Through unsigned char, so that bytes above 127 do not turn negative where char is signed:
    // 200 stays 200 and ends up as '?'.
    const int code = static_cast<unsigned char>(raw);
    if (code == 9) {
      pen += 4.0f * spaceAdvance;
      continue;
    }
    if (code == ' ') {
      pen += spaceAdvance;
      continue;
    }
    if (code == 10) {
      // Y grows upwards, so the next line lies lower. The carriage return of a CR LF pair is
      // skipped below and adds no second break.
      line -= lineHeight;
      pen = x;
      continue;
    }
    if (code == 13) continue;
    // The glyph table covers 32 to 127 only: anything else is drawn as '?'
    // rather than looked up past it.
    const char ch = (code >= 32 && code <= 127) ? raw : '?';
    const Engine::Glyph glyph = font->GetGlyph(ch);
    float offset = glyph.g6;
    // For a non-zero pen, g7 shifts the glyph but not the advance, as it is taken off again below.
    // With pen 100, g7 1, g6 0.4 and g2 8, the offset rounds up to 1, the quad starts at 101 - 1 =
    // 100 and the pen ends at 108.
    if (pen != 0.0f) {
      offset = std::ceil(offset);
      pen += static_cast<float>(glyph.g7);
    }
    const float glyphX = pen;
    pen += static_cast<float>(glyph.g2);
    if (pen != 0.0f) pen -= static_cast<float>(glyph.g7);

    TRectangle quad(glyphX - offset, line, cell, cell);
    const float* uv = font->GetGlyphTexCoords(ch);
    for (unsigned c = 0; c < 4; ++c) quad.SetTexCoord(c, Math::Vector2D(uv[2 * c], uv[2 * c + 1]));
    TRectangle clipped;
    // The pen has already moved on, so a glyph outside the clip still keeps its room, and k counts
    // only stored quads.
    if (!TRectangle::Clip(clipped, quad, clip_)) continue;
    // Four vertices per quad under 16-bit indices: stop before they wrap.
    if (k >= 16384) break;
    // Text uses the nearest-filter effect whatever smoothImages_ says.
    context->effect = imageEffect_;
    context->texture = font->GetTexture();
    context->color = Math::Color(modulationColor_.r, modulationColor_.g, modulationColor_.b, opacity_);
    context->depth = depth_;
    const float right = clipped.GetRight();
    const float top = clipped.GetTop();
    context->positions.emplace_back(clipped.left, clipped.bottom, 0.0f);
    context->positions.emplace_back(right, clipped.bottom, 0.0f);
    context->positions.emplace_back(right, top, 0.0f);
    context->positions.emplace_back(clipped.left, top, 0.0f);
    for (unsigned c = 0; c < 4; ++c) context->texCoords.push_back(clipped.GetTexCoord(c));
    // Quad 2 starts at vertex 8 and yields the triangles 8, 9, 10 and 8, 10, 11. The last one
    // allowed, 16383, starts at 65532 and ends at 65535, the largest 16-bit index.
    const auto base = static_cast<std::uint16_t>(4 * k);
    for (std::uint16_t index : {0, 1, 2, 0, 2, 3}) context->indices.push_back(static_cast<std::uint16_t>(base + index));
    ++k;
  }
}

void Graphics::DrawText(const Core::SmartPtr<Engine::StringRenderContext>& context) {
  if (context && context->visible) Queue(context);
}

void Graphics::Save(Core::File& file) {
  // Load must read the same fields in the same order and widths. A missing font is saved as an
  // empty name.
  file << modulationColor_;
  file << clip_;
  Core::WriteF32(file, depth_);
  Core::WriteF32(file, opacity_);
  Core::WriteU32(file, stippleFactor_);
  Core::WriteU16(file, stipplePattern_);
  Core::WriteU8(file, stippleEnabled_);
  Core::WriteU8(file, flipHorizontal_);
  Core::WriteU8(file, flipVertical_);
  Core::WriteU8(file, smoothImages_);
  file << (font_ ? font_->GetName() : Core::String());
}

void Graphics::Load(Core::File& file) {
  Internal::StagedRecord record(file);
  record.Read(modulationColor_);
  record.Read(clip_);
  record.Read(depth_);
  record.Read(opacity_);
  record.Read(stippleFactor_);
  record.Read(stipplePattern_);
  for (std::uint8_t* flag : {&stippleEnabled_, &flipHorizontal_, &flipVertical_, &smoothImages_}) record.Read(*flag);
  Core::String fontName;
  file >> fontName;
  if (!record.Commit() || fontName.size() > kMaxFontNameLength) return;
  // Save writes the name the font was loaded from, which is already a full
  // base path: the cache is asked for it as it stands. Every text draw sets
  // its font anyway, so only the saved value is at stake.
  font_ = nullptr;
  // An empty name or a missing cache leaves font_ null, and PrepareText hides text prepared
  // without a font.
  if (!fontName.empty()) {
    if (Engine::FontCache* cache = Engine::FontCache::GetInstance()) font_ = cache->GetFont(fontName);
  }
}

}  // namespace GUI

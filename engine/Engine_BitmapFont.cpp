/*
 * Loads a bitmap font from a picture and a metrics stream, then answers per-character lookups and
 * text measurements from tables held in memory. Construction reads the metrics, decides whether
 * the font counts as loaded, and ends by working out the texture coordinates, which need both the
 * cell size and the texture width. Every character lookup goes through one index function, so
 * metrics and coordinates agree on the glyph. The cache builds a font on the first request for a
 * name and hands out the same object afterwards.
 */
#include "engine/Engine_BitmapFont.h"

#include <algorithm>
#include <cstdio>

#include "pal/PAL_System.h"

namespace Engine {

namespace {

// Header words and glyph records: what must follow the face name.
constexpr std::uint64_t kFbfBodySize = 8 * 4 + kGlyphCount * kFbfGlyphRecordSize;

// A plain pointer that owns nothing: the destructor of the published cache resets it.
FontCache* publishedCache = nullptr;

struct Rect {
  float left;
  float top;
  float right;
  float bottom;
};

Rect MakeRect(float x, float y, float width, float height) { return {x, y, x + width, y + height}; }

}  // namespace

bool ReadFontMetrics(Core::File& file, FontMetrics& out) {
  const std::uint32_t nameUnits = Core::ReadU32(file);
  if (file.Failed()) return false;
  // The name is discarded: step over it in small pieces, and only when the
  // stream really holds it and the body after it.
  const std::uint64_t nameBytes = static_cast<std::uint64_t>(nameUnits) * 2;
  // The first test must come first: it keeps the unsigned subtraction in the second from wrapping.
  // The body is 8 * 4 + 96 * 34 = 3296 bytes.
  if (nameBytes > file.Remaining() || file.Remaining() - nameBytes < kFbfBodySize) {
    file.SetFailed();
    return false;
  }
  std::uint8_t scratch[256];
  // A name of 300 units is 600 bytes and goes in pieces of 256, 256 and 88.
  for (std::uint64_t left = nameBytes; left > 0;) {
    const std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, sizeof(scratch)));
    file.Read(scratch, piece);
    if (file.Failed()) return false;
    left -= piece;
  }

  // Fields go into a local copy and the stream is checked once after the last of them, so a short
  // read never leaves the caller with half a font.
  FontMetrics metrics;
  for (std::int32_t& word : metrics.header) word = Core::ReadI32(file);
  for (Glyph& glyph : metrics.glyphs) {
    glyph.character = Core::ReadU16(file);
    glyph.g1 = Core::ReadI32(file);
    glyph.g2 = Core::ReadI32(file);
    glyph.g3 = Core::ReadI32(file);
    glyph.g4 = Core::ReadI32(file);
    glyph.g5 = Core::ReadI32(file);
    glyph.g6 = Core::ReadF32(file);
    glyph.g7 = Core::ReadI32(file);
    glyph.g8 = Core::ReadI32(file);
  }
  if (file.Failed()) return false;
  out = metrics;
  return true;
}

bool ParseFontMetrics(const std::uint8_t* data, std::size_t size, FontMetrics& out) {
  // The memory file takes a 32-bit size; a larger one would be cut short by the cast.
  if (size > UINT32_MAX) return false;
  Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
  return ReadFontMetrics(file, out);
}

Core::String BitmapFont::ResolveName(const Core::String& name) {
  if (!name.empty()) return name;
  return Core::ToCoreString(PAL::GetExecutableFolder()) + "\\Resources\\Fonts\\DefaultFont\\DefaultFont";
}

BitmapFont::BitmapFont(const Core::String& name) : name_(ResolveName(name)) {
  const Core::String picture = name_ + ".png";
  texture_ = Renderer::GetTexture(picture, true);
  // The texture may be the loader's fallback, so the picture itself is looked for on disk to tell
  // a real font from a missing one.
  const bool hasPicture = PAL::FileExists(Core::ToStdString(picture));

  FontMetrics metrics;
  bool hasMetrics = false;
  {
    Core::DiskFile file(name_ + ".fbf", Core::DiskFile::kRead, kMaxFontFileBytes);
    hasMetrics = ReadFontMetrics(file, metrics);
  }
  // Both parts are needed: good metrics without a picture are dropped, and metrics_ keeps its
  // zeros.
  loaded_ = hasPicture && hasMetrics;
  if (loaded_) {
    metrics_ = metrics;
  } else {
    std::fprintf(stderr, "Font \"%s\" is missing or damaged; drawn without glyphs\n", PAL::ShownPath(name_).c_str());
  }
  ComputeTexCoords();
}

BitmapFont::BitmapFont(const Core::String& name, const FontMetrics& metrics,
                       Core::SmartPtr<Renderer::ITexture> texture)
    : metrics_(metrics), name_(name), texture_(std::move(texture)), loaded_(true) {
  ComputeTexCoords();
}

BitmapFont::~BitmapFont() = default;

// For 'A' (index 33) with a 320 pixel picture and 32 pixel cells: column 3, row 3, x0 = 96, top =
// 224, so u runs from 0.3 to 0.4 and v from 0.6 to 0.7. Row 0 touches v = 1, as v grows upwards.
void BitmapFont::ComputeTexCoords() {
  // The picture is taken as square: its width scales both axes.
  const float width = texture_ ? static_cast<float>(texture_->GetWidth()) : 0.0f;
  // Without a texture width the scale is 0, which avoids the division and puts every coordinate at
  // 0.
  const float s = width > 0.0f ? 1.0f / width : 0.0f;
  const float c = static_cast<float>(metrics_.CellSize());
  for (std::uint32_t k = 0; k < kGlyphCount; ++k) {
    const float x0 = static_cast<float>(k % 10) * c;
    const float top = width - static_cast<float>(k / 10) * c;
    const float u0 = x0 * s;
    const float u1 = (x0 + c) * s;
    const float vBottom = (top - c) * s;
    const float vTop = top * s;
    float* t = texCoords_[k];
    t[0] = u0, t[1] = vBottom;
    t[2] = u1, t[3] = vBottom;
    t[4] = u1, t[5] = vTop;
    t[6] = u0, t[7] = vTop;
  }
}

std::uint32_t BitmapFont::GlyphIndex(char character) {
  // The cast gives the same result whether plain char is signed or not: byte 0xE9 becomes -23 and
  // maps to index 0.
  const int code = static_cast<std::int8_t>(character);
  if (code < static_cast<int>(kFirstGlyphCharacter)) return 0;
  return static_cast<std::uint32_t>(code) - kFirstGlyphCharacter;  // at most 95
}

Glyph BitmapFont::GetGlyph(char character) const { return metrics_.glyphs[GlyphIndex(character)]; }

const float* BitmapFont::GetGlyphTexCoords(char character) const { return texCoords_[GlyphIndex(character)]; }

// Walks a pen over the text and grows one rectangle around what each character covers. The result
// is the extent of that rectangle, not the final pen position.
void BitmapFont::MeasureText(const Core::String& text, float& width, float& height) const {
  width = 0.0f;
  height = 0.0f;
  if (text.empty()) return;

  // Fields come from a file: sums are taken in floats so no value overflows.
  const float baseline = static_cast<float>(metrics_.Baseline());
  const float lineHeight = static_cast<float>(metrics_.LineHeight());
  const float raise = static_cast<float>(metrics_.ExtraOffset()) + baseline;
  const float spaceAdvance = static_cast<float>(metrics_.glyphs[0].g2);
  const float tabAdvance = 4.0f * spaceAdvance;
  float penX = 0.0f;
  float penY = static_cast<float>(metrics_.CellSize());
  Rect bounds{0.0f, 0.0f, 0.0f, 0.0f};

  for (std::size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<std::int8_t>(text[i]);
    Rect rect{};
    bool hasRect = true;
    // Only 13 takes the pen back to the left; 10 moves it down and keeps its x, so a fresh line
    // needs both.
    if (code == 13) {
      penX = 0.0f;
      hasRect = false;
    } else if (code == 10) {
      rect = MakeRect(penX, penY, 1.0f, lineHeight);
      penY += lineHeight;
    } else {
      const Glyph glyph = GetGlyph(text[i]);
      const float g7 = static_cast<float>(glyph.g7);
      // With g2 = 10 and g7 = 1, the first glyph sits at 0 and leaves the pen at 9; the second
      // adds 1, sits at 10 and leaves it at 19. Space and tab do not take g7 off again.
      if (penX != 0.0f) penX += g7;
      if (code == 32) {
        rect = MakeRect(penX, penY - baseline, spaceAdvance, 1.0f);
        penX += spaceAdvance;
      } else if (code == 9) {
        rect = MakeRect(penX, penY - baseline, tabAdvance, 1.0f);
        penX += tabAdvance;
      } else {
        rect = MakeRect(penX, penY - raise + static_cast<float>(glyph.g8), static_cast<float>(glyph.g1),
                        static_cast<float>(glyph.g3));
        penX += static_cast<float>(glyph.g2) - g7;
      }
    }
    if (!hasRect) continue;
    // Starting from the first rectangle keeps the origin from being counted as covered.
    if (i == 0) {
      bounds = rect;
    } else {
      bounds.left = std::min(bounds.left, rect.left);
      bounds.top = std::min(bounds.top, rect.top);
      bounds.right = std::max(bounds.right, rect.right);
      bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
  }
  width = bounds.right - bounds.left;
  height = bounds.bottom - bounds.top;
}

FontCache::~FontCache() {
  fonts_.clear();
  // Another cache may have been published since; that one must stay.
  if (publishedCache == this) publishedCache = nullptr;
}

// The key is the name as given, before resolving, so the empty name and the default font's full
// path are separate entries. A missing font is cached too and is not tried again until the cache
// is cleared.
Core::SmartPtr<BitmapFont> FontCache::GetFont(const Core::String& name) {
  auto found = fonts_.find(name);
  if (found != fonts_.end()) return found->second;
  Core::SmartPtr<BitmapFont> font = HVX_NEW BitmapFont(name);
  fonts_.emplace(name, font);
  return font;
}

FontCache* FontCache::GetInstance() { return publishedCache; }
void FontCache::SetInstance(FontCache* cache) { publishedCache = cache; }

}  // namespace Engine

#pragma once
// Bitmap fonts: 96 glyphs (characters 32 to 127) cut from one square picture
// of ten cells per row, with per-glyph metrics from a .fbf file beside it.
// Fonts are shared through the application's font cache.

#include <cstdint>
#include <functional>
#include <map>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

inline constexpr std::uint32_t kGlyphCount = 96;
inline constexpr std::uint32_t kFirstGlyphCharacter = 32;

struct Glyph {
  std::uint32_t character = 0;  // as stored; never compared
  std::int32_t g1 = 0;          // width in pixels (measuring)
  std::int32_t g2 = 0;          // advance
  std::int32_t g3 = 0;          // height in pixels (measuring)
  std::int32_t g4 = 0;
  std::int32_t g5 = 0;
  float g6 = 0.0f;              // horizontal offset subtracted from the quad
  std::int32_t g7 = 0;          // pen adjustment between glyphs of a line
  std::int32_t g8 = 0;          // vertical offset (measuring)
};

// The largest .fbf file opened; a font's metrics take a few KiB.
inline constexpr std::uint64_t kMaxFontFileBytes = std::uint64_t{1} << 20;

// Everything a .fbf file holds that the engine keeps.
struct FontMetrics {
  std::int32_t header[8] = {};  // w1 to w8; w7 is the line height
  Glyph glyphs[kGlyphCount];

  std::int32_t Baseline() const { return header[1]; }      // w2
  std::int32_t CellSize() const { return header[3]; }      // w4
  std::int32_t ExtraOffset() const { return header[5]; }   // w6
  std::int32_t LineHeight() const { return header[6]; }    // w7
};

// Bytes of one glyph record in a .fbf file: a 16-bit code and eight 32-bit
// fields, packed.
inline constexpr std::uint32_t kFbfGlyphRecordSize = 34;

// Reads a .fbf stream field by field. The face name is skipped within what
// the stream holds; a name running past the end, or any field missing, fails
// and leaves out untouched.
bool ReadFontMetrics(Core::File& file, FontMetrics& out);
// The same over bytes in memory.
bool ParseFontMetrics(const std::uint8_t* data, std::size_t size, FontMetrics& out);

class BitmapFont : public Core::Object {
public:
  // Loads name + ".png" and name + ".fbf"; the empty name stands for the
  // default font beside the executable. A font whose metrics or picture
  // cannot be read is kept as a missing font: zero metrics over the loader's
  // fallback texture.
  explicit BitmapFont(const Core::String& name);
  // A font from metrics already read (no files touched).
  BitmapFont(const Core::String& name, const FontMetrics& metrics, Core::SmartPtr<Renderer::ITexture> texture);
  ~BitmapFont() override;

  // The name a font of this name is loaded from: the empty name becomes the
  // default font's path.
  static Core::String ResolveName(const Core::String& name);

  // Characters outside 32 to 127 (control characters, and bytes of 128 and
  // above, which are negative as signed characters) give the space.
  Glyph GetGlyph(char character) const;
  // Bottom left, bottom right, top right, top left: (u, v) pairs.
  const float* GetGlyphTexCoords(char character) const;
  float GetLineHeight() const { return static_cast<float>(metrics_.LineHeight()); }
  Core::SmartPtr<Renderer::ITexture> GetTexture() const { return texture_; }
  const Core::String& GetName() const { return name_; }
  const FontMetrics& GetMetrics() const { return metrics_; }
  std::int32_t GetCellSize() const { return metrics_.CellSize(); }
  // False for a missing font (metrics or picture could not be read).
  bool IsLoaded() const { return loaded_; }

  // Size of the rectangle around every glyph rectangle of the text (y down).
  void MeasureText(const Core::String& text, float& width, float& height) const;

private:
  static std::uint32_t GlyphIndex(char character);
  void ComputeTexCoords();

  FontMetrics metrics_;
  float texCoords_[kGlyphCount][8] = {};
  Core::String name_;
  Core::SmartPtr<Renderer::ITexture> texture_;
  bool loaded_ = false;
};

// One font per name (names compared byte by byte), kept until the cache
// goes. The rendering application owns the one cache and publishes it.
class FontCache {
public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  Core::SmartPtr<BitmapFont> GetFont(const Core::String& name);
  void Clear() { fonts_.clear(); }
  std::size_t Size() const { return fonts_.size(); }

  // The published cache, or null.
  static FontCache* GetInstance();
  static void SetInstance(FontCache* cache);

private:
  using Entry = std::pair<const Core::String, Core::SmartPtr<BitmapFont>>;
  std::map<Core::String, Core::SmartPtr<BitmapFont>, std::less<>, Core::PoolAllocator<Entry>> fonts_;
};

}  // namespace Engine

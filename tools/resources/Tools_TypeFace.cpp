/*
 * Loads a font file into memory and turns characters into coverage bitmaps with FreeType, which it
 * then blends into an image. Render is the step underneath the rest: measuring adds up its
 * advances, drawing blends its coverage, and centring combines the two. A face keeps one current
 * pixel size and one glyph slot, so calls on the same face change shared state.
 */
#include "tools/resources/Tools_TypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "pal/PAL_OutsideFile.h"

namespace Tools {

namespace {
// More than any font file a generator reads (DejaVu's are under 1 MiB).
constexpr std::uint64_t kMaxTypeFaceFileBytes = std::uint64_t{64} << 20;
}  // namespace

struct TypeFace::Handles {
  std::vector<std::uint8_t> bytes;  // the face reads from here while it lives
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int pixelSize = 0;

  // The face goes first, because FT_Done_FreeType also destroys the library's faces and a later
  // FT_Done_Face would free it twice. The null checks let a half-finished Open clean up here too.
  ~Handles() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TypeFace::TypeFace(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
TypeFace::~TypeFace() = default;

std::unique_ptr<TypeFace> TypeFace::Open(const std::string& file, std::string& error) {
  auto handles = std::make_unique<Handles>();
  if (FT_Init_FreeType(&handles->library) != 0) {
    error = "FreeType cannot start";
    return nullptr;
  }
  std::string refusal;
  if (!PAL::ReadOutsideFile(file, kMaxTypeFaceFileBytes, handles->bytes, PAL::OversizeFile::Refuse, &refusal) ||
      FT_New_Memory_Face(handles->library, handles->bytes.data(), static_cast<FT_Long>(handles->bytes.size()), 0,
                         &handles->face) != 0) {
    error = "cannot open font \"" + file + "\"" + (refusal.empty() ? "" : " (" + refusal + ")");
    return nullptr;
  }
  return std::unique_ptr<TypeFace>(new TypeFace(std::move(handles)));
}

bool TypeFace::Render(char32_t character, int pixelSize, GlyphBitmap& out) {
  FT_Face face = handles_->face;
  // The size is set only when it changes, and remembered only once FreeType accepts it.
  if (handles_->pixelSize != pixelSize) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    handles_->pixelSize = pixelSize;
  }
  if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = static_cast<int>(bitmap.width);
  out.rows = static_cast<int>(bitmap.rows);
  // The advance is in 1/64 pixel, so adding 32 rounds to the nearest pixel: 600 (9.375) gives 9,
  // 608 (9.5) gives 10.
  out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
  for (int y = 0; y < out.rows; ++y) {
    // Rows are pitch bytes apart, which can differ from width, while coverage is packed without
    // gaps.
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    for (int x = 0; x < out.width; ++x) out.coverage[static_cast<std::size_t>(y) * out.width + x] = row[x];
  }
  return true;
}

int TypeFace::MeasureWidth(std::string_view text, int pixelSize) {
  int width = 0;
  GlyphBitmap glyph;
  // Each byte is one character code from 0 to 255, so multi-byte UTF-8 is not decoded.
  for (const char c : text) {
    if (Render(static_cast<unsigned char>(c), pixelSize, glyph)) width += glyph.advance;
  }
  return width;
}

void TypeFace::Draw(Image& image, std::string_view text, int pixelSize, int x, int baselineY, Rgba colour) {
  GlyphBitmap glyph;
  for (const char c : text) {
    if (!Render(static_cast<unsigned char>(c), pixelSize, glyph)) continue;
    for (int row = 0; row < glyph.rows; ++row) {
      for (int col = 0; col < glyph.width; ++col) {
        const std::uint8_t cover = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + col];
        // With the baseline at 100 and top 12, row 0 lands on y 88.
        if (cover) image.Blend(x + glyph.left + col, baselineY - glyph.top + row, colour, cover / 255.0f);
      }
    }
    x += glyph.advance;
  }
}

void TypeFace::DrawCentred(Image& image, std::string_view text, int pixelSize, int centreX, int baselineY,
                           Rgba colour) {
  // Both calls skip the same failed glyphs and add the same rounded advances, so the measured
  // width matches the pen's travel.
  Draw(image, text, pixelSize, centreX - MeasureWidth(text, pixelSize) / 2, baselineY, colour);
}

bool TypeFaces::Open(const std::string& folder, std::string& error) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // Stops at the first face that fails, leaving its message in error.
  return (sans = TypeFace::Open(base + "DejaVuSans.ttf", error)) &&
         (sansBold = TypeFace::Open(base + "DejaVuSans-Bold.ttf", error)) &&
         (mono = TypeFace::Open(base + "DejaVuSansMono.ttf", error)) &&
         (monoBold = TypeFace::Open(base + "DejaVuSansMono-Bold.ttf", error));
}

}  // namespace Tools

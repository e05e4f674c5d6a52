#include "tools/resources/Tools_Fonts.h"

#include <algorithm>
#include <cstring>

namespace Tools {

namespace {

constexpr int kGlyphs = 96;
constexpr int kFirstCharacter = 32;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

void PutF32(std::vector<std::uint8_t>& out, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof(bits));
  PutU32(out, bits);
}

struct Fit {
  int pixelSize = 0;
  int descent = 0;  // rows below the baseline the lowest glyph needs
};

// Largest size whose every printable glyph fits the cell's height and the
// ink width; 0 when none does.
Fit FindFit(const FontSpec& spec, TypeFace& face) {
  GlyphBitmap glyph;
  for (int size = spec.cell; size >= 4; --size) {
    int ascent = 0, descent = 0, widest = 0;
    for (int c = kFirstCharacter + 1; c < kFirstCharacter + kGlyphs - 1; ++c) {
      if (!face.Render(static_cast<char32_t>(c), size, glyph)) continue;
      if (glyph.rows == 0) continue;
      ascent = std::max(ascent, glyph.top);
      descent = std::max(descent, glyph.rows - glyph.top);
      widest = std::max(widest, glyph.width);
    }
    if (ascent + descent <= spec.cell && widest <= spec.advance - 1) return {size, descent};
  }
  return {};
}

}  // namespace

const std::vector<FontSpec>& FontSpecs() {
  // The menu font's advance places the volume bar's click zones; the pause
  // font's line height puts its lines on the pause menu's mouse bands; the
  // credits need a line height of at most 21.
  static const std::vector<FontSpec> specs = {
      {"MenuFont", 16, 11, 20, 256, true},      {"DefaultFont", 16, 9, 18, 256, false},
      {"BallChosenFont", 16, 9, 20, 256, false}, {"BallChosen2", 16, 10, 20, 256, true},
      {"pausefont", 48, 26, 60, 512, true},
  };
  return specs;
}

const FontSpec* FindFontSpec(std::string_view name) {
  for (const FontSpec& spec : FontSpecs()) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

std::vector<std::uint8_t> BuildFontMetrics(const FontSpec& spec) {
  std::vector<std::uint8_t> out;
  const std::string_view name = spec.name;
  PutU32(out, static_cast<std::uint32_t>(name.size()));
  for (const char c : name) PutU16(out, static_cast<std::uint8_t>(c));  // ASCII names: one unit each
  const std::int32_t header[8] = {spec.cell, spec.cell, 0, spec.cell, 0, 0, spec.lineHeight, 0};
  for (const std::int32_t word : header) PutI32(out, word);
  for (int k = 0; k < kGlyphs; ++k) {
    PutU16(out, static_cast<std::uint16_t>(kFirstCharacter + k));
    PutI32(out, spec.advance - 1);  // ink width
    PutI32(out, spec.advance);
    PutI32(out, spec.cell);         // height
    PutI32(out, 0);
    PutI32(out, 0);
    PutF32(out, 0.0f);              // left offset
    PutI32(out, 0);                 // pen adjustment
    PutI32(out, 0);                 // measuring offset
  }
  return out;
}

bool PaintFontPicture(const FontSpec& spec, TypeFace& face, Image& out, std::string& error) {
  if (static_cast<std::uint32_t>(spec.cell) * 10 > spec.pictureSide) {
    error = std::string("font \"") + spec.name + "\": ten cells do not fit the picture";
    return false;
  }
  const Fit fit = FindFit(spec, face);
  if (fit.pixelSize == 0) {
    error = std::string("font \"") + spec.name + "\": no glyph size fits the cell";
    return false;
  }
  out = Image(spec.pictureSide, spec.pictureSide);
  const int baseline = spec.cell - fit.descent;  // row of the cell just under the line
  const int inkWidth = spec.advance - 1;
  GlyphBitmap glyph;
  for (int k = 1; k < kGlyphs - 1; ++k) {  // the space and DEL stay empty
    if (!face.Render(static_cast<char32_t>(kFirstCharacter + k), fit.pixelSize, glyph)) continue;
    const int cellLeft = (k % 10) * spec.cell;
    const int cellTop = (k / 10) * spec.cell;
    const int x = std::clamp(glyph.left, 0, std::max(0, inkWidth - glyph.width));
    const int y = baseline - glyph.top;
    for (int row = 0; row < glyph.rows; ++row) {
      for (int col = 0; col < glyph.width; ++col) {
        const std::uint8_t cover = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + col];
        if (cover) out.Set(static_cast<std::uint32_t>(cellLeft + x + col), static_cast<std::uint32_t>(cellTop + y + row),
                           {255, 255, 255, cover});
      }
    }
  }
  return true;
}

}  // namespace Tools

#pragma once
// The game's bitmap fonts: a .fbf metrics file and a square picture of 96
// glyph cells (characters 32 to 127), ten to a row from the top-left.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/resources/Tools_Image.h"
#include "tools/resources/Tools_TypeFace.h"

namespace Tools {

// Every font is monospace: each glyph advances the same, and its quad is one
// whole cell standing on the line.
struct FontSpec {
  const char* name;
  std::int32_t cell;        // cell side in the picture and glyph quad size
  std::int32_t advance;     // pen step; the ink stays within advance - 1
  std::int32_t lineHeight;  // step between lines
  std::uint32_t pictureSide;
  bool bold;
};

const std::vector<FontSpec>& FontSpecs();
// The font of a file stem ("MenuFont"), or null.
const FontSpec* FindFontSpec(std::string_view name);

// The .fbf bytes: UTF-16LE face name, eight header words, 96 glyph records.
std::vector<std::uint8_t> BuildFontMetrics(const FontSpec& spec);

// Rasterises the glyphs white on transparent. The largest pixel size is used
// at which every glyph fits its cell and stays within advance - 1 columns.
bool PaintFontPicture(const FontSpec& spec, TypeFace& face, Image& out, std::string& error);

}  // namespace Tools

#pragma once
// The window icon: an .ico holding one 32 x 32 picture of 32 bits per pixel
// as a bitmap (not PNG), which every icon loader reads.

#include <cstdint>
#include <vector>

#include "tools/resources/Tools_Image.h"

namespace Tools {

constexpr std::uint32_t kIconSide = 32;
// Directory, entry, bitmap header, pixels, AND mask.
constexpr std::size_t kIconFileSize = 6 + 16 + 40 + kIconSide * kIconSide * 4 + kIconSide * kIconSide / 8;

Image PaintIcon();
// The .ico bytes of a 32 x 32 picture; empty for any other size.
std::vector<std::uint8_t> BuildIcon(const Image& picture);

}  // namespace Tools

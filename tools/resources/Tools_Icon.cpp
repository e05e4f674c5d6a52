#include "tools/resources/Tools_Icon.h"

#include "tools/resources/Tools_Canvas.h"

namespace Tools {

Image PaintIcon() {
  Image image(kIconSide, kIconSide);
  Canvas c(image);
  c.Disc(-2, 2, 12, {235, 140, 40, 255});
  c.Ellipse(-6, 5, 3.5f, 4.5f, {255, 255, 255, 255});
  c.Disc(-7.5f, 4.5f, 1.8f, {0, 0, 0, 255});
  c.Disc(9, -9, 6, {220, 40, 40, 255});
  c.Disc(8, -7, 1.8f, {255, 255, 255, 160});
  return image;
}

std::vector<std::uint8_t> BuildIcon(const Image& picture) {
  std::vector<std::uint8_t> out;
  if (picture.Width() != kIconSide || picture.Height() != kIconSide) return out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t pixelBytes = kIconSide * kIconSide * 4;
  const std::uint32_t maskBytes = kIconSide * kIconSide / 8;  // 32 columns: rows are already 4-byte aligned
  // Directory: reserved, type 1 (icon), one entry.
  put(0, 2), put(1, 2), put(1, 2);
  // Entry: 32 x 32, no palette, 1 plane, 32 bits, size, offset.
  put(kIconSide, 1), put(kIconSide, 1), put(0, 1), put(0, 1), put(1, 2), put(32, 2);
  put(40 + pixelBytes + maskBytes, 4), put(22, 4);
  // Bitmap header: the height counts the colour rows and the mask rows.
  put(40, 4), put(kIconSide, 4), put(kIconSide * 2, 4), put(1, 2), put(32, 2), put(0, 4);
  put(pixelBytes + maskBytes, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  for (std::uint32_t row = 0; row < kIconSide; ++row) {
    const std::uint32_t y = kIconSide - 1 - row;  // bottom row first
    for (std::uint32_t x = 0; x < kIconSide; ++x) {
      const Rgba p = picture.At(x, y);
      out.push_back(p.b), out.push_back(p.g), out.push_back(p.r), out.push_back(p.a);
    }
  }
  out.insert(out.end(), maskBytes, 0);  // alpha decides; the mask hides nothing
  return out;
}

}  // namespace Tools

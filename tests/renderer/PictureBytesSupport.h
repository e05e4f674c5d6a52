#pragma once
// Picture files built byte by byte: headers that claim any size without the
// data to match, and small pictures of other kinds than their names say.

#include <cstdint>
#include <string>
#include <vector>

namespace RendererTest {

using Bytes = std::vector<std::uint8_t>;

// A PNG of the given size: signature, IHDR (8-bit RGBA) with a correct CRC,
// one short IDAT and IEND. Its data is far too short for the size.
Bytes PngOfSize(std::uint32_t width, std::uint32_t height);
// A baseline JPEG head: SOI, an APP0 segment, a comment, fill bytes and a
// start-of-frame of the given size (sof is the frame marker's second byte).
Bytes JpegOfSize(std::uint16_t width, std::uint16_t height, std::uint8_t sof = 0xC0);
// A BMP head with the 40-byte info header (height may be negative).
Bytes BmpOfSize(std::int32_t width, std::int32_t height);

// One-pixel pictures in formats that are not PNG, JPEG or BMP.
Bytes GifPicture();
Bytes PnmPicture();
Bytes XpmPicture();
Bytes SvgPicture();
Bytes PcxPicture();
Bytes TiffPicture();

// The bytes of a file.
Bytes ReadFileBytes(const std::string& path);

}  // namespace RendererTest

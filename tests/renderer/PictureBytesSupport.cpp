/*
 * Builds small picture files in memory, byte by byte, and reads files back as bytes. The builders
 * append to one growing vector, so the order of the calls is the file layout, and lengths and
 * offsets written as constants must be changed together with the bytes they count. PNG and JPEG
 * numbers go through the Big helpers, BMP, PCX and TIFF numbers through the Little ones.
 */
#include "tests/renderer/PictureBytesSupport.h"

#include <cstdio>
#include <cstring>

namespace RendererTest {

namespace {

void Big32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void Big16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}
void Little32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void Little16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// Stops at the first zero byte and does not append it, so zeros that belong to a format are added
// separately, as after "JFIF".
void Text(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  Big32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length, because the CRC covers the type and the data but not the length: for
  // IHDR the length is 13 and the CRC runs over 17 bytes.
  const std::size_t start = out.size();
  Text(out, type);
  out.insert(out.end(), data.begin(), data.end());
  Big32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

Bytes PngOfSize(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Big32(header, width);
  Big32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  PngChunk(out, "IEND", {});
  return out;
}

Bytes JpegOfSize(std::uint16_t width, std::uint16_t height, std::uint8_t sof) {
  Bytes out = {0xFF, 0xD8};
  // Segment lengths count their own two bytes: 16 here is 2 + 4 for the name + 10 below, and the
  // comment's 7 is 2 + 5.
  out.insert(out.end(), {0xFF, 0xE0, 0x00, 0x10});  // APP0 "JFIF"
  Text(out, "JFIF");
  out.insert(out.end(), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  out.insert(out.end(), {0xFF, 0xFE, 0x00, 0x07});  // comment
  Text(out, "hello");
  out.insert(out.end(), {0xFF, 0xFF, 0xFF, sof, 0x00, 0x0B, 8});  // fill bytes, frame of one component
  // A JPEG frame header holds the height before the width.
  Big16(out, height);
  Big16(out, width);
  out.insert(out.end(), {1, 1, 0x11, 0});
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

Bytes BmpOfSize(std::int32_t width, std::int32_t height) {
  Bytes out = {'B', 'M'};
  Little32(out, 54);
  Little32(out, 0);
  Little32(out, 54);
  Little32(out, 40);
  // The cast keeps the two's complement bits, so a height of -2 is written as FE FF FF FF.
  Little32(out, static_cast<std::uint32_t>(width));
  Little32(out, static_cast<std::uint32_t>(height));
  Little16(out, 1);
  Little16(out, 24);
  for (int i = 0; i < 6; ++i) Little32(out, 0);
  return out;
}

Bytes GifPicture() {
  Bytes out;
  Text(out, "GIF89a");
  out.insert(out.end(), {1, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255});  // 1 x 1, two colours
  out.insert(out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});
  return out;
}

Bytes PnmPicture() {
  Bytes out;
  Text(out, "P6\n1 1\n255\n");
  out.insert(out.end(), {255, 0, 0});
  return out;
}

Bytes XpmPicture() {
  Bytes out;
  Text(out, "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #FF0000\",\n\"a\"};\n");
  return out;
}

Bytes SvgPicture() {
  Bytes out;
  Text(out,
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
       "<rect width=\"2\" height=\"2\" fill=\"red\"/></svg>\n");
  return out;
}

Bytes PcxPicture() {
  Bytes out = {10, 5, 1, 8};  // maker, version, run-length coding, 8 bits
  for (int i = 0; i < 4; ++i) Little16(out, 0);  // 1 x 1: xmin ymin xmax ymax
  Little16(out, 72);
  Little16(out, 72);
  out.resize(out.size() + 48, 0);  // 16-colour palette
  out.insert(out.end(), {0, 3});   // reserved, three planes
  Little16(out, 2);                // bytes per plane line (even)
  Little16(out, 1);
  out.resize(128, 0);
  // Values below 0xC0 stand for themselves in PCX run-length coding. Three planes of two bytes
  // make the six.
  out.insert(out.end(), {0x10, 0x10, 0x20, 0x20, 0x30, 0x30});  // literal bytes
  return out;
}

Bytes TiffPicture() {
  Bytes out = {'I', 'I', 42, 0};
  Little32(out, 8);
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  // The pixel's offset follows from the layout: 8 header bytes, 2 for the count, 9 entries of 12
  // and 4 for the next directory make 122. Another entry would move it by 12.
  const Entry entries[] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8},   {259, 3, 1},  {262, 3, 1},
                           {273, 4, 122}, {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
  Little16(out, 9);
  for (const Entry& entry : entries) {
    Little16(out, entry.tag);
    Little16(out, entry.type);
    Little32(out, 1);
    // A 16-bit value fills the first half of the four-byte field and is padded, which keeps the
    // entry at 12 bytes.
    if (entry.type == 3) {
      Little16(out, static_cast<std::uint16_t>(entry.value));
      Little16(out, 0);
    } else {
      Little32(out, entry.value);
    }
  }
  Little32(out, 0);  // no next directory
  out.push_back(200);  // the one grey pixel, at offset 122
  return out;
}

Bytes ReadFileBytes(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that can't be opened gives the same empty result as an empty file.
  if (!file) return bytes;
  std::uint8_t buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

}  // namespace RendererTest

#pragma once
// Picture decoding on SDL2_image: PNG, BMP and JPEG files or bytes into
// R G B A bytes, rows top first. Pictures without alpha come out opaque.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PAL {

struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4 bytes
};

// False when the file cannot be opened or decoded, or a side is 0 or over
// maxSide; out is left as it was then.
bool DecodePictureFile(const std::string& path, std::uint32_t maxSide, DecodedPicture& out);
bool DecodePictureMemory(const std::uint8_t* data, std::size_t size, std::uint32_t maxSide, DecodedPicture& out);

}  // namespace PAL

#pragma once
// Picture decoding and the texture level chain: the platform layer
// decodes, our own deterministic filter scales, and transparent pixels take
// the colour of their visible neighbours so that filtering never bleeds a
// stray colour into the visible edge.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Renderer {

class Surface;

// A decoded picture, rows top first, R G B A bytes.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// Largest side a picture may have; anything bigger is refused before its
// pixels are converted.
constexpr std::uint32_t kMaxPictureSide = 16384;

// Whether the name ends in .png, .bmp or .jpg, in any letter case.
bool IsPictureName(std::string_view name);
// Decodes a picture file (the name goes through the path resolver). False
// for names that are not picture names and files that cannot be decoded.
bool DecodePicture(std::string_view name, RgbaImage& out);
// Decodes picture bytes held in memory.
bool DecodePictureMemory(const std::uint8_t* data, std::size_t size, RgbaImage& out);

// Level sizes of a texture: the picture's size, rounded to the nearest
// powers of two without non-power-of-two support, each side capped at the
// largest texture size; then halved per level down to 1 x 1 when mipmaps
// are asked for.
std::vector<std::pair<std::uint32_t, std::uint32_t>> ComputeLevelSizes(std::uint32_t width, std::uint32_t height,
                                                                       bool mipmaps, bool nonPowerOfTwo,
                                                                       std::uint32_t maxSize);

// Scales a picture to width x height: area averaging where it shrinks,
// bilinear at pixel centres where it grows, colour weighted by alpha.
// The same size copies the pixels unchanged.
RgbaImage ScalePicture(const RgbaImage& source, std::uint32_t width, std::uint32_t height);

// The colour a fully transparent pixel takes: the truncated average of the
// colours of its visible (alpha not 0) neighbours, alpha staying 0; its own
// bytes when it has none. y counts rows from the top of rows (top first).
void GetTransparentPixelColor(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height, std::size_t stride,
                              std::uint32_t x, std::uint32_t y, std::uint8_t out[4]);

// Turns a top-first picture into a surface's bottom-first rows, applying the
// transparent-pixel rule from the unmodified picture.
void ConvertPictureToSurface(const RgbaImage& picture, Surface& surface);

}  // namespace Renderer

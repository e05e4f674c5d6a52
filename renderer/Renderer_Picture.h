#pragma once
// Picture decoding and the texture level chain: the platform layer
// decodes, our own deterministic filter scales, and transparent pixels take
// the colour of their visible neighbours so that filtering never bleeds a
// stray colour into the visible edge.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pal/PAL_Picture.h"

namespace Renderer {

class Surface;

// A decoded picture, rows top first, R G B A bytes.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// Largest side a picture may have, and the most pixels in all: a picture
// over either is refused from its header, before anything is decoded.
constexpr std::uint32_t kMaxPictureSide = 16384;
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{64} << 20;
constexpr PAL::PictureLimits kPictureLimits{kMaxPictureSide, kMaxPicturePixels};

// The decoder a picture name asks for: .png, .bmp or .jpg at its end, in
// any letter case. Other names are no picture names.
std::optional<PAL::PictureFormat> GetPictureFormat(std::string_view name);
bool IsPictureName(std::string_view name);
// Decodes a picture file (the name goes through the path resolver) with the
// decoder its extension names. False for names that are not picture names
// (error None) and for files that cannot be decoded (error says why).
bool DecodePicture(std::string_view name, RgbaImage& out, PAL::PictureError* error = nullptr);
// Decodes picture bytes held in memory with the named format's decoder.
bool DecodePictureMemory(PAL::PictureFormat format, const std::uint8_t* data, std::size_t size, RgbaImage& out,
                         PAL::PictureError* error = nullptr);
// Decodes a picture file's whole content, read already, as DecodePicture
// decodes the file (an empty file fails as the file would).
bool DecodePictureFileBytes(PAL::PictureFormat format, const std::vector<std::uint8_t>& file, RgbaImage& out,
                            PAL::PictureError* error = nullptr);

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
// The same into out (width x height x 4 bytes, every one written, so it
// need not be cleared first); source holds its width x height x 4 bytes.
void ScalePictureInto(const RgbaImage& source, std::uint32_t width, std::uint32_t height, std::uint8_t* out);

// The colour a fully transparent pixel takes: the truncated average of the
// colours of its visible (alpha not 0) neighbours, alpha staying 0; its own
// bytes when it has none. y counts rows from the top of rows (top first).
void GetTransparentPixelColor(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height, std::size_t stride,
                              std::uint32_t x, std::uint32_t y, std::uint8_t out[4]);

// Turns a top-first picture into a surface's bottom-first rows, applying the
// transparent-pixel rule from the unmodified picture.
void ConvertPictureToSurface(const RgbaImage& picture, Surface& surface);
// The same into out (width x height x 4 bytes, every one written), from
// width x height top-first R G B A pixels: the same bytes as calling
// GetTransparentPixelColor for every transparent pixel, from running sums
// of each row's visible pixels.
void ConvertPictureRows(const std::uint8_t* picture, std::uint32_t width, std::uint32_t height, std::uint8_t* out);

}  // namespace Renderer

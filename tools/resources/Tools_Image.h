#pragma once
// An RGBA picture in memory, rows top first, and its PNG encoding.

#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

constexpr Rgba WithAlpha(Rgba colour, std::uint8_t alpha) { return {colour.r, colour.g, colour.b, alpha}; }
// Mix towards other by t in [0, 1].
Rgba Mix(Rgba colour, Rgba other, float t);

class Image {
public:
  Image() = default;
  Image(std::uint32_t width, std::uint32_t height, Rgba fill = {});

  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  const std::vector<std::uint8_t>& Bytes() const { return pixels_; }

  Rgba At(std::uint32_t x, std::uint32_t y) const;
  void Set(std::uint32_t x, std::uint32_t y, Rgba colour);
  // Source-over blend of colour with its alpha scaled by coverage (0 to 1);
  // pixels outside the picture are ignored.
  void Blend(int x, int y, Rgba colour, float coverage = 1.0f);

private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// RGBA8, not interlaced, with no time or text chunks, so equal pictures give
// equal bytes. False with a message in error when libpng fails.
bool EncodePng(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace Tools

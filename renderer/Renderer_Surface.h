#pragma once
// A CPU-side RGBA picture: rows packed without padding, the bottom row
// first. Pictures (PNG, BMP, JPEG) are decoded at their own size; any other
// name is read as a raw picture file; a name that cannot be read gives the
// 256 x 256 default pattern, so a surface always has pixels.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Core_Object.h"

namespace Renderer {

class Surface : public Core::Object {
public:
  // Raw picture files larger than this on either side are refused.
  static constexpr std::uint32_t kMaxRawSide = 16384;
  static constexpr std::size_t kRawHeaderSize = 16;

  explicit Surface(std::string_view fileName);
  // The raw file, else the default pattern: for a name whose picture
  // decoding has already been tried, so that it is not decoded twice.
  struct SkipPicture {};
  Surface(std::string_view fileName, SkipPicture);
  Surface(std::uint32_t width, std::uint32_t height, std::uint32_t format);

  bool LoadPicture(std::string_view fileName);
  void MakeDefaultPattern();
  // Reads a raw picture file held in memory: four little-endian words
  // (format, width, height, pitch) and width x height x 4 bytes. A header
  // whose sizes are out of range or do not fit the data leaves the surface
  // as it was and answers false.
  bool ParseRawPicture(const std::uint8_t* data, std::size_t size);

  std::uint32_t GetFormat() const { return 0; }  // pixels are always RGBA8
  std::uint32_t GetStoredFormat() const { return format_; }
  std::uint32_t GetWidth() const { return width_; }
  std::uint32_t GetHeight() const { return height_; }
  std::uint32_t GetPitch() const { return pitch_; }
  std::uint8_t* GetPixels() { return pixels_.data(); }
  const std::uint8_t* GetPixels() const { return pixels_.data(); }
  std::vector<std::uint8_t>& GetPixelVector() { return pixels_; }

  // Takes over pixels of width x height x 4 bytes (bottom row first).
  void Assign(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);

private:
  bool LoadRawFile(std::string_view fileName);

  std::uint32_t format_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t pitch_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace Renderer

#pragma once
// A CPU-side RGBA picture: rows packed without padding, the bottom row
// first. Pictures (PNG, BMP, JPEG) are decoded at their own size; any other
// name, and a picture that cannot be decoded, is read as a raw picture
// file; a name that cannot be read gives the 256 x 256 default pattern (and
// one line on stderr), so a surface always has pixels.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Core_Object.h"
#include "pal/PAL_Picture.h"

namespace Renderer {

class Surface : public Core::Object {
public:
  // Raw picture files larger than this on either side are refused.
  static constexpr std::uint32_t kMaxRawSide = 16384;
  static constexpr std::size_t kRawHeaderSize = 16;

  explicit Surface(std::string_view fileName);
  // The raw file, else the default pattern: for a name whose picture
  // decoding has already been tried (with this result), so that it is not
  // decoded twice.
  struct SkipPicture {
    PAL::PictureError pictureError = PAL::PictureError::None;
  };
  Surface(std::string_view fileName, SkipPicture skip);
  Surface(std::uint32_t width, std::uint32_t height, std::uint32_t format);

  bool LoadPicture(std::string_view fileName, PAL::PictureError* error = nullptr);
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
  enum class RawResult { Loaded, CannotOpen, NotRaw };
  RawResult LoadRawFile(std::string_view fileName);
  // A named file that gave nothing: one line on stderr saying why, and the
  // default pattern in its place.
  void FallBackToPattern(std::string_view fileName, PAL::PictureError pictureError);

  std::uint32_t format_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t pitch_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace Renderer

/*
 * Gives a surface its pixels by trying sources in turn: the picture decoder, then a raw file with
 * a 16-byte header, then a computed pattern. The constructor that skips the decoder starts at the
 * second source, and an empty name there goes straight to the pattern. LoadRawFile checks the
 * header's sizes against the real file before it allocates, then hands the bytes to
 * ParseRawPicture, which sets the fields. A failed attempt leaves the fields as they were, so the
 * next source starts from an unchanged surface.
 */
#include "renderer/Renderer_Surface.h"

#include <cstdio>
#include <memory>
#include <string>

#include "pal/PAL_OutsideFile.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_Picture.h"

namespace Renderer {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// 00 01 00 00 gives 256. Each byte is widened before its shift, since a byte promoted to int could
// overflow at << 24.
std::uint32_t ReadLittleU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Lets unique_ptr close the file on every early return of LoadRawFile; it does not call the
// deleter for a null pointer, so fclose gets an open stream.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Surface::Surface(std::string_view fileName) {
  PAL::PictureError pictureError = PAL::PictureError::None;
  if (LoadPicture(fileName, &pictureError)) return;
  FallBackToPattern(fileName, pictureError);
}

Surface::Surface(std::string_view fileName, SkipPicture skip) { FallBackToPattern(fileName, skip.pictureError); }

Surface::Surface(std::uint32_t width, std::uint32_t height, std::uint32_t format)
    : format_(format), width_(width), height_(height), pitch_(width * 4),
      pixels_(static_cast<std::size_t>(width) * height * 4, 0) {}

bool Surface::LoadPicture(std::string_view fileName, PAL::PictureError* error) {
  RgbaImage picture;
  // Decodes into a local picture, so a refusal leaves this surface's fields alone.
  if (!DecodePicture(fileName, picture, error)) return false;
  format_ = 0;
  ConvertPictureToSurface(picture, *this);
  return true;
}

void Surface::FallBackToPattern(std::string_view fileName, PAL::PictureError pictureError) {
  if (fileName.empty()) {
    MakeDefaultPattern();
    return;
  }
  // A file the picture decoder could not open will not open as a raw file
  // either, and its refusal has been reported once already.
  const RawResult raw =
      pictureError == PAL::PictureError::CannotOpen ? RawResult::CannotOpen : LoadRawFile(fileName);
  if (raw == RawResult::Loaded) return;
  MakeDefaultPattern();
  // The reasons go from general to specific: a file that cannot be opened outranks the decoder's
  // error, and this text remains only when the decoder reported no error and the raw reading
  // failed too.
  const char* why = "it is neither a picture nor a raw picture file";
  if (raw == RawResult::CannotOpen) {
    why = "the file cannot be opened";
  } else if (pictureError != PAL::PictureError::None) {
    why = PAL::DescribePictureError(pictureError, GetPictureFormat(fileName).value_or(PAL::PictureFormat::Png));
  }
  const std::string shown = PAL::ShownPath(fileName);
  std::fprintf(stderr, "Renderer: \"%s\" cannot be loaded (%s); the default pattern is shown\n", shown.c_str(), why);
}

void Surface::MakeDefaultPattern() {
  format_ = 0;
  width_ = 256;
  height_ = 256;
  pitch_ = 1024;
  pixels_.resize(256 * 256 * 4);
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      // Rows follow each other without gaps, four bytes a pixel: x = 3, y = 5 lands at byte (5 *
      // 256 + 3) * 4 = 5132 and gets the grey 3 ^ 5 = 6. All four bytes are written, so nothing of
      // an earlier picture shows through.
      std::uint8_t* p = &pixels_[(y * 256 + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x ^ y);
      p[3] = 255;
    }
  }
}

bool Surface::ParseRawPicture(const std::uint8_t* data, std::size_t size) {
  if (!data || size < kRawHeaderSize) return false;
  const std::uint32_t format = ReadLittleU32(data);
  const std::uint32_t width = ReadLittleU32(data + 4);
  const std::uint32_t height = ReadLittleU32(data + 8);
  const std::uint32_t pitch = ReadLittleU32(data + 12);
  if (width < 1 || height < 1 || width > kMaxRawSide || height > kMaxRawSide) return false;
  // 64-bit arithmetic: the product of two 14-bit sides times 4 cannot wrap.
  const std::uint64_t pixelBytes = static_cast<std::uint64_t>(width) * height * 4;
  // A 2 x 3 picture needs 16 + 24 = 40 bytes; more are accepted and the rest is ignored. The
  // fields change only after this last check.
  if (kRawHeaderSize + pixelBytes > size) return false;
  format_ = format;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
  pixels_.assign(data + kRawHeaderSize, data + kRawHeaderSize + pixelBytes);
  return true;
}

Surface::RawResult Surface::LoadRawFile(std::string_view fileName) {
  const std::string path = PAL::ResolvePath(fileName);
  // No file is larger than the largest picture a header may describe.
  constexpr std::uint64_t kLimit = kRawHeaderSize + static_cast<std::uint64_t>(kMaxRawSide) * kMaxRawSide * 4;
  std::unique_ptr<std::FILE, FileCloser> file(PAL::OpenOutsideFileStream(path, kLimit));
  if (!file) return RawResult::CannotOpen;
  std::uint8_t header[kRawHeaderSize];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return RawResult::NotRaw;
  const std::uint32_t width = ReadLittleU32(header + 4);
  const std::uint32_t height = ReadLittleU32(header + 8);
  if (width < 1 || height < 1 || width > kMaxRawSide || height > kMaxRawSide) return RawResult::NotRaw;
  const std::uint64_t wanted = kRawHeaderSize + static_cast<std::uint64_t>(width) * height * 4;
  if (wanted > kLimit) return RawResult::NotRaw;
  // A short file is refused before the buffer its header asks for exists,
  // so a few bytes cannot claim a gigabyte.
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return RawResult::NotRaw;
  const long fileSize = std::ftell(file.get());
  // ftell answers -1 on failure, so the sign is tested before the cast, which would turn -1 into a
  // huge size that passes.
  if (fileSize < 0 || static_cast<std::uint64_t>(fileSize) < wanted) return RawResult::NotRaw;
  // Measuring left the position at the end; the pixels are read from just past the header, whose
  // bytes are already in hand.
  if (std::fseek(file.get(), static_cast<long>(kRawHeaderSize), SEEK_SET) != 0) return RawResult::NotRaw;
  std::vector<std::uint8_t> bytes(header, header + kRawHeaderSize);
  bytes.resize(static_cast<std::size_t>(wanted));
  const std::size_t body = bytes.size() - kRawHeaderSize;
  if (std::fread(bytes.data() + kRawHeaderSize, 1, body, file.get()) != body) return RawResult::NotRaw;
  return ParseRawPicture(bytes.data(), bytes.size()) ? RawResult::Loaded : RawResult::NotRaw;
}

// The size given decides the buffer's length: missing bytes are filled with 0 and surplus ones are
// cut off. format_ is not touched, which is why LoadPicture sets it itself.
void Surface::Assign(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  width_ = width;
  height_ = height;
  pitch_ = width * 4;
  pixels_ = std::move(pixels);
  pixels_.resize(static_cast<std::size_t>(width) * height * 4, 0);
}

}  // namespace Renderer

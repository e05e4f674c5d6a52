#include "renderer/Renderer_Surface.h"

#include <cstdio>
#include <memory>
#include <string>

#include "pal/PAL_System.h"
#include "renderer/Renderer_Picture.h"

namespace Renderer {

namespace {

std::uint32_t ReadLittleU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Surface::Surface(std::string_view fileName) {
  if (LoadPicture(fileName)) return;
  if (!fileName.empty() && LoadRawFile(fileName)) return;
  MakeDefaultPattern();
}

Surface::Surface(std::string_view fileName, SkipPicture) {
  if (!fileName.empty() && LoadRawFile(fileName)) return;
  MakeDefaultPattern();
}

Surface::Surface(std::uint32_t width, std::uint32_t height, std::uint32_t format)
    : format_(format), width_(width), height_(height), pitch_(width * 4),
      pixels_(static_cast<std::size_t>(width) * height * 4, 0) {}

bool Surface::LoadPicture(std::string_view fileName) {
  RgbaImage picture;
  if (!DecodePicture(fileName, picture)) return false;
  format_ = 0;
  ConvertPictureToSurface(picture, *this);
  return true;
}

void Surface::MakeDefaultPattern() {
  format_ = 0;
  width_ = 256;
  height_ = 256;
  pitch_ = 1024;
  pixels_.resize(256 * 256 * 4);
  for (std::uint32_t y = 0; y < 256; ++y) {
    for (std::uint32_t x = 0; x < 256; ++x) {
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
  if (kRawHeaderSize + pixelBytes > size) return false;
  format_ = format;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
  pixels_.assign(data + kRawHeaderSize, data + kRawHeaderSize + pixelBytes);
  return true;
}

bool Surface::LoadRawFile(std::string_view fileName) {
  const std::string path = PAL::ResolvePath(fileName);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  // Read no more than the largest picture the header may describe.
  constexpr std::uint64_t kLimit = kRawHeaderSize + static_cast<std::uint64_t>(kMaxRawSide) * kMaxRawSide * 4;
  std::uint8_t header[kRawHeaderSize];
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
  const std::uint32_t width = ReadLittleU32(header + 4);
  const std::uint32_t height = ReadLittleU32(header + 8);
  if (width < 1 || height < 1 || width > kMaxRawSide || height > kMaxRawSide) return false;
  const std::uint64_t wanted = kRawHeaderSize + static_cast<std::uint64_t>(width) * height * 4;
  if (wanted > kLimit) return false;
  std::vector<std::uint8_t> bytes(header, header + kRawHeaderSize);
  bytes.resize(static_cast<std::size_t>(wanted));
  const std::size_t body = bytes.size() - kRawHeaderSize;
  if (std::fread(bytes.data() + kRawHeaderSize, 1, body, file.get()) != body) return false;
  return ParseRawPicture(bytes.data(), bytes.size());
}

void Surface::Assign(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  width_ = width;
  height_ = height;
  pitch_ = width * 4;
  pixels_ = std::move(pixels);
  pixels_.resize(static_cast<std::size_t>(width) * height * 4, 0);
}

}  // namespace Renderer

#include "pal/PAL_Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

#include "pal/Internal_PictureHeader.h"
#include "pal/PAL_OutsideFile.h"

namespace PAL {

namespace {

std::atomic<std::uint64_t> decoderRuns{0};

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct StreamCloser {
  void operator()(SDL_RWops* stream) const { SDL_RWclose(stream); }
};
using StreamHandle = std::unique_ptr<SDL_RWops, StreamCloser>;

class StreamBytes final : public PictureBytes {
public:
  explicit StreamBytes(SDL_RWops* stream) : stream_(stream) {}
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (SDL_RWseek(stream_, static_cast<Sint64>(offset), RW_SEEK_SET) < 0) return false;
    return size == 0 || SDL_RWread(stream_, out, size, 1) == 1;
  }

private:
  SDL_RWops* stream_;
};

// SDL2_image's codecs are set up once; IMG_Quit is left to process exit,
// because pictures load at any time while the program runs.
void EnsureImageCodecs() {
  static const int ready = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  (void)ready;
}

bool WithinLimits(const PictureHeader& header, const PictureLimits& limits) {
  return header.width <= limits.maxSide && header.height <= limits.maxSide &&
         static_cast<std::uint64_t>(header.width) * header.height <= limits.maxPixels;
}

// Each format's own decoder, whatever the content would suggest to a
// decoder that guesses.
SDL_Surface* RunDecoder(SDL_RWops* stream, PictureFormat format) {
  decoderRuns.fetch_add(1, std::memory_order_relaxed);
  switch (format) {
    case PictureFormat::Png: return IMG_LoadPNG_RW(stream);
    case PictureFormat::Jpeg: return IMG_LoadJPG_RW(stream);
    case PictureFormat::Bmp: return SDL_LoadBMP_RW(stream, 0);
  }
  return nullptr;
}

// The decoded picture must have the size its header promised: the limits
// were checked against that size.
PictureError TakeSurface(SurfaceHandle decoded, const PictureHeader& header, DecodedPicture& out) {
  if (!decoded) return PictureError::Damaged;
  if (decoded->w <= 0 || decoded->h <= 0 || static_cast<std::uint32_t>(decoded->w) != header.width ||
      static_cast<std::uint32_t>(decoded->h) != header.height) {
    return PictureError::Damaged;
  }
  // RGBA32 is R, G, B, A in memory whatever the byte order. A decoder that
  // already gave those bytes (PNG with alpha does) needs no converted copy:
  // without a colour key, converting a surface to its own format copies
  // every byte as it is. Otherwise the decoded copy goes as soon as it is
  // converted, so at most two copies are alive.
  SurfaceHandle rgba;
  if (decoded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(decoded.get())) {
    rgba = std::move(decoded);
  } else {
    rgba.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    decoded.reset();
  }
  if (!rgba) return PictureError::Damaged;
  if (SDL_MUSTLOCK(rgba.get()) && SDL_LockSurface(rgba.get()) != 0) return PictureError::Damaged;
  const auto width = static_cast<std::uint32_t>(rgba->w);
  const auto height = static_cast<std::uint32_t>(rgba->h);
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  // Copied row by row into reserved room, not into cleared bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  picture.pixels.reserve(rowBytes * height);
  const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* from = source + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->pitch);
    picture.pixels.insert(picture.pixels.end(), from, from + rowBytes);
  }
  if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
  out = std::move(picture);
  return PictureError::None;
}

PictureError Decode(SDL_RWops* stream, PictureFormat format, const PictureLimits& limits, DecodedPicture& out) {
  StreamBytes bytes(stream);
  PictureHeader header;
  const PictureError error = ReadPictureHeader(bytes, format, header);
  if (error != PictureError::None) return error;
  if (!WithinLimits(header, limits)) return PictureError::TooLarge;
  if (SDL_RWseek(stream, 0, RW_SEEK_SET) != 0) return PictureError::Damaged;
  EnsureImageCodecs();
  return TakeSurface(SurfaceHandle(RunDecoder(stream, format)), header, out);
}

}  // namespace

PictureError DecodePictureFile(const std::string& path, PictureFormat format, const PictureLimits& limits,
                               DecodedPicture& out) {
  std::vector<std::uint8_t> bytes;
  if (!ReadOutsideFile(path, kMaxPictureFileBytes, bytes)) return PictureError::CannotOpen;
  return DecodePictureFileBytes(bytes, format, limits, out);
}

PictureError DecodePictureFileBytes(const std::vector<std::uint8_t>& bytes, PictureFormat format,
                                    const PictureLimits& limits, DecodedPicture& out) {
  if (bytes.empty()) {
    PictureHeader header;
    return ReadPictureHeader(bytes.data(), 0, format, header);
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return PictureError::TooLarge;
  StreamHandle stream(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
  if (!stream) return PictureError::Damaged;
  return Decode(stream.get(), format, limits, out);
}

PictureError DecodePictureMemory(const std::uint8_t* data, std::size_t size, PictureFormat format,
                                 const PictureLimits& limits, DecodedPicture& out) {
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return PictureError::WrongContent;
  StreamHandle stream(SDL_RWFromConstMem(data, static_cast<int>(size)));
  if (!stream) return PictureError::Damaged;
  return Decode(stream.get(), format, limits, out);
}

std::uint64_t GetPictureDecoderRuns() { return decoderRuns.load(std::memory_order_relaxed); }

}  // namespace PAL

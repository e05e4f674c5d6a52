#include "pal/PAL_Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace PAL {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL2_image's codecs are set up once; IMG_Quit is left to process exit,
// because pictures load at any time while the program runs.
void EnsureImageCodecs() {
  static const int ready = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  (void)ready;
}

bool FromSdlSurface(SDL_Surface* decoded, std::uint32_t maxSide, DecodedPicture& out) {
  if (!decoded) return false;
  SurfaceHandle owned(decoded);
  if (decoded->w <= 0 || decoded->h <= 0) return false;
  if (static_cast<std::uint32_t>(decoded->w) > maxSide || static_cast<std::uint32_t>(decoded->h) > maxSide) {
    return false;
  }
  // RGBA32 is R, G, B, A in memory whatever the byte order.
  SurfaceHandle rgba(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return false;
  if (SDL_MUSTLOCK(rgba.get()) && SDL_LockSurface(rgba.get()) != 0) return false;
  const auto width = static_cast<std::uint32_t>(rgba->w);
  const auto height = static_cast<std::uint32_t>(rgba->h);
  DecodedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
  for (std::uint32_t row = 0; row < height; ++row) {
    std::memcpy(&picture.pixels[static_cast<std::size_t>(row) * width * 4],
                source + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->pitch),
                static_cast<std::size_t>(width) * 4);
  }
  if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
  out = std::move(picture);
  return true;
}

}  // namespace

bool DecodePictureFile(const std::string& path, std::uint32_t maxSide, DecodedPicture& out) {
  EnsureImageCodecs();
  return FromSdlSurface(IMG_Load(path.c_str()), maxSide, out);
}

bool DecodePictureMemory(const std::uint8_t* data, std::size_t size, std::uint32_t maxSide, DecodedPicture& out) {
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
  EnsureImageCodecs();
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!stream) return false;
  return FromSdlSurface(IMG_Load_RW(stream, 1), maxSide, out);
}

}  // namespace PAL

#include <cstddef>
#include <cstdint>

#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Renderer::Surface surface(1, 1, 0);
  if (!surface.ParseRawPicture(data, size)) {
    // A refused header must leave the previous picture untouched.
    if (surface.GetWidth() != 1 || surface.GetHeight() != 1) __builtin_trap();
    return 0;
  }
  const std::size_t bytes = static_cast<std::size_t>(surface.GetWidth()) * surface.GetHeight() * 4;
  if (bytes + Renderer::Surface::kRawHeaderSize > size) __builtin_trap();
  // Small pictures also go through the level conversion, reading them as
  // top-first rows.
  if (bytes <= 64 * 64 * 4) {
    Renderer::RgbaImage picture;
    picture.width = surface.GetWidth();
    picture.height = surface.GetHeight();
    picture.pixels.assign(surface.GetPixels(), surface.GetPixels() + bytes);
    Renderer::Surface level(1, 1, 0);
    Renderer::ConvertPictureToSurface(Renderer::ScalePicture(picture, (picture.width + 1) / 2, picture.height + 1),
                                      level);
  }
  return 0;
}

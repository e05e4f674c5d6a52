// Picture loading on arbitrary bytes: every input goes to each of the three
// decoders, as a file of these bytes would under a .png, a .jpg and a .bmp
// name; whatever one of them accepts goes through the texture level chain.
// The limits are smaller than the game's so that each run stays quick; the
// header check in front of the decoders is the same.
#include <cstddef>
#include <cstdint>

#include "pal/PAL_Picture.h"
#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_Surface.h"

namespace {

constexpr PAL::PictureLimits kFuzzLimits{1024, 256 * 1024};

void Load(const std::uint8_t* data, std::size_t size, PAL::PictureFormat format) {
  PAL::PictureHeader header;
  const PAL::PictureError headerError = PAL::ReadPictureHeader(data, size, format, header);
  const std::uint64_t runs = PAL::GetPictureDecoderRuns();
  PAL::DecodedPicture decoded;
  const PAL::PictureError error = PAL::DecodePictureMemory(data, size, format, kFuzzLimits, decoded);
  const bool decoderRan = PAL::GetPictureDecoderRuns() != runs;
  // No decoder may run for bytes whose header is refused or too large.
  if (headerError != PAL::PictureError::None && (decoderRan || error != headerError)) __builtin_trap();
  if (headerError == PAL::PictureError::None &&
      (header.width > kFuzzLimits.maxSide || header.height > kFuzzLimits.maxSide ||
       std::uint64_t{header.width} * header.height > kFuzzLimits.maxPixels) &&
      (decoderRan || error != PAL::PictureError::TooLarge)) {
    __builtin_trap();
  }
  if (error != PAL::PictureError::None) {
    if (!decoded.pixels.empty()) __builtin_trap();  // a refusal leaves the output alone
    return;
  }
  if (decoded.width != header.width || decoded.height != header.height) __builtin_trap();
  if (decoded.pixels.size() != std::size_t{decoded.width} * decoded.height * 4) __builtin_trap();

  Renderer::RgbaImage picture{decoded.width, decoded.height, std::move(decoded.pixels)};
  for (const auto& [w, h] : Renderer::ComputeLevelSizes(picture.width, picture.height, true, false, 64)) {
    Renderer::Surface level(w, h, 0);
    Renderer::ConvertPictureToSurface(Renderer::ScalePicture(picture, w, h), level);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Load(data, size, PAL::PictureFormat::Png);
  Load(data, size, PAL::PictureFormat::Jpeg);
  Load(data, size, PAL::PictureFormat::Bmp);
  return 0;
}

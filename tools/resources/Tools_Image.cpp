/*
 * Stores a picture as four bytes per pixel, row after row, and encodes it as a PNG in memory
 * through libpng. Set overwrites a pixel, while Blend composites over what is there. EncodePng
 * owns the libpng structures and leaves the calls that may jump out to RunPngWriter; the callbacks
 * reach the output vector and the error text through one shared PngWriteState.
 */
#include "tools/resources/Tools_Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace Tools {

namespace {

// Works in float so that b may be below a: 200 towards 100 at 0.25 gives 175. t must lie in [0, 1]
// for the result to fit a byte; Mix clamps it.
std::uint8_t Lerp(std::uint8_t a, std::uint8_t b, float t) {
  return static_cast<std::uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}

// Given to libpng both as error pointer and as write pointer. It lives in EncodePng's frame, so
// the message outlasts the jump out of RunPngWriter.
struct PngWriteState {
  std::vector<std::uint8_t>* out;
  std::string error;
};

void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + length);
}

// Passed explicitly because libpng's default flush expects the write pointer to be a FILE.
void FlushNothing(png_structp) {}

// Must not return to libpng. The message is copied first, since the jump abandons the frames that
// hold it.
void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
  state->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

Rgba Mix(Rgba colour, Rgba other, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {Lerp(colour.r, other.r, t), Lerp(colour.g, other.g, t), Lerp(colour.b, other.b, t),
          Lerp(colour.a, other.a, t)};
}

Image::Image(std::uint32_t width, std::uint32_t height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

// x and y must be inside the picture; At and Set do not check, unlike Blend.
Rgba Image::At(std::uint32_t x, std::uint32_t y) const {
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Image::Set(std::uint32_t x, std::uint32_t y, Rgba colour) {
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
  p[3] = colour.a;
}

void Image::Blend(int x, int y, Rgba colour, float coverage) {
  if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width_ || static_cast<std::uint32_t>(y) >= height_) return;
  const float sa = colour.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + static_cast<std::uint32_t>(x)) * 4];
  const float da = p[3] / 255.0f;
  // sa is above 0 here, so oa is too and the division below is defined. Opaque white at coverage
  // 0.5 over opaque black gives oa 1 and channels of 127.5, rounded to 128; over a transparent
  // pixel it stays pure white with alpha 128.
  const float oa = sa + da * (1.0f - sa);
  auto channel = [&](std::uint8_t s, std::uint8_t d) {
    return static_cast<std::uint8_t>(std::lround((s * sa + d * da * (1.0f - sa)) / oa));
  };
  p[0] = channel(colour.r, p[0]);
  p[1] = channel(colour.g, p[1]);
  p[2] = channel(colour.b, p[2]);
  p[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
}

// Kept free of C++ objects: libpng reports errors by longjmp out of here.
static bool RunPngWriter(png_structp png, png_infop info, png_bytepp rows, std::uint32_t width, std::uint32_t height,
                  PngWriteState* state) {
  // Returns 0 when first called; an error in a later libpng call comes back here with a nonzero
  // value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, state, WriteToVector, FlushNothing);
  // Fast settings: the pictures are mostly flat colour and the build should
  // not wait on the compressor.
  png_set_compression_level(png, 6);
  // Sub stores each byte's difference from the pixel to its left, so flat runs become zeros.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

bool EncodePng(const Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  PngWriteState state{&out, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (!png) {
    error = "png_create_write_struct failed";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "png_create_info_struct failed";
    return false;
  }
  std::vector<png_bytep> rows(image.Height());
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    // libpng's row type is not const, but writing only reads the rows.
    rows[y] = const_cast<png_bytep>(image.Bytes().data() + static_cast<std::size_t>(y) * image.Width() * 4);
  }
  const bool ok = RunPngWriter(png, info, rows.data(), image.Width(), image.Height(), &state);
  // Reached on failure too, since RunPngWriter returns instead of jumping past it. After a
  // failure, out may hold part of a file.
  png_destroy_write_struct(&png, &info);
  if (!ok) error = state.error;
  return ok;
}

}  // namespace Tools

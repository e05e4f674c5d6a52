#include "renderer/Renderer_Picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "pal/PAL_Picture.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_Texture.h"

namespace Renderer {

namespace {

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The source pixels each output pixel reads along one axis, with weights:
// tap i reads from first[i] the weights at offset[i] .. offset[i + 1], all
// taps' weights in one array.
struct AxisTaps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> offset;
  std::vector<double> weights;
};

AxisTaps MakeTaps(std::uint32_t sourceSize, std::uint32_t targetSize) {
  AxisTaps taps;
  taps.first.resize(targetSize);
  taps.offset.resize(std::size_t{targetSize} + 1);
  const double scale = static_cast<double>(sourceSize) / static_cast<double>(targetSize);
  for (std::uint32_t i = 0; i < targetSize; ++i) {
    taps.offset[i] = static_cast<std::uint32_t>(taps.weights.size());
    if (targetSize < sourceSize) {
      // Shrinking: the area of the source the output pixel covers.
      const double begin = i * scale;
      const double end = (i + 1) * scale;
      auto first = static_cast<std::uint32_t>(std::floor(begin));
      auto last = static_cast<std::uint32_t>(std::ceil(end));
      last = std::min(last, sourceSize);
      taps.first[i] = first;
      for (std::uint32_t s = first; s < last; ++s) {
        const double overlap = std::min(end, static_cast<double>(s + 1)) - std::max(begin, static_cast<double>(s));
        taps.weights.push_back(overlap > 0.0 ? overlap : 0.0);
      }
    } else {
      // Growing: linear between the two nearest source centres.
      double centre = (i + 0.5) * scale - 0.5;
      centre = std::clamp(centre, 0.0, static_cast<double>(sourceSize - 1));
      const auto left = static_cast<std::uint32_t>(std::floor(centre));
      const double fraction = centre - left;
      taps.first[i] = left;
      taps.weights.push_back(1.0 - fraction);
      if (left + 1 < sourceSize) taps.weights.push_back(fraction);
    }
  }
  taps.offset[targetSize] = static_cast<std::uint32_t>(taps.weights.size());
  return taps;
}

// One pixel's bytes as a little-endian word: red in the low byte.
std::uint32_t LoadPixel(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
  } else {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
}

std::uint8_t ToByte(double value) {
  const double rounded = std::floor(value + 0.5);
  return static_cast<std::uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

// True when every tap weighs exactly 0 or 1 and its ones form one run:
// halving a side, shrinking by any whole factor, and growing where every
// centre falls on a source pixel (the unused right neighbour weighs 0).
bool TapsAreWholeRuns(const AxisTaps& taps) {
  for (std::size_t i = 0; i + 1 < taps.offset.size(); ++i) {
    bool seen = false, ended = false;
    for (std::uint32_t k = taps.offset[i]; k < taps.offset[i + 1]; ++k) {
      const double w = taps.weights[k];
      if (w == 1.0) {
        if (ended) return false;
        seen = true;
      } else if (w == 0.0) {
        ended = seen;
      } else {
        return false;
      }
    }
  }
  return true;
}

// The source pixels a whole tap reads, as [begin, end).
struct WholeSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

std::vector<WholeSpan> ToSpans(const AxisTaps& taps) {
  std::vector<WholeSpan> spans(taps.first.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    WholeSpan& span = spans[i];
    span.begin = span.end = taps.first[i];
    for (std::uint32_t k = taps.offset[i]; k < taps.offset[i + 1]; ++k) {
      if (taps.weights[k] == 0.0) continue;
      const auto at = taps.first[i] + (k - taps.offset[i]);
      if (span.begin == span.end) span.begin = at;
      span.end = at + 1;
    }
  }
  return spans;
}

// With whole weights every sum the general filter forms is a sum of whole
// numbers far below 2^53, so doubles hold each one exactly whatever the
// order of adding: summing in integers gives the same bytes, many times
// faster. Texture level chains are mostly such halvings.
void ScaleWhole(const RgbaImage& source, const AxisTaps& columnTaps, const AxisTaps& rowTaps, std::uint8_t* out) {
  const std::vector<WholeSpan> columns = ToSpans(columnTaps);
  const std::vector<WholeSpan> rows = ToSpans(rowTaps);
  const std::uint8_t* in = source.pixels.data();
  const std::size_t sourceStride = static_cast<std::size_t>(source.width) * 4;
  for (const WholeSpan& row : rows) {
    for (const WholeSpan& column : columns) {
      std::uint64_t count = 0, alphaSum = 0;
      std::uint64_t plain[3] = {0, 0, 0};
      std::uint64_t weighted[3] = {0, 0, 0};
      for (std::uint32_t sy = row.begin; sy < row.end; ++sy) {
        const std::uint8_t* p = in + sy * sourceStride + static_cast<std::size_t>(column.begin) * 4;
        const std::uint8_t* last = in + sy * sourceStride + static_cast<std::size_t>(column.end) * 4;
        count += column.end - column.begin;
        for (; p != last; p += 4) {
          const std::uint32_t a = p[3];
          alphaSum += a;
          plain[0] += p[0];
          plain[1] += p[1];
          plain[2] += p[2];
          weighted[0] += a * p[0];
          weighted[1] += a * p[1];
          weighted[2] += a * p[2];
        }
      }
      if (count > 0) {
        // The same divisions, in doubles, as the general filter.
        const double weightSumD = static_cast<double>(count);
        const double alphaSumD = static_cast<double>(alphaSum);
        for (int c = 0; c < 3; ++c) {
          out[c] = ToByte(alphaSum > 0 ? static_cast<double>(weighted[c]) / alphaSumD
                                       : static_cast<double>(plain[c]) / weightSumD);
        }
        out[3] = ToByte(alphaSumD / weightSumD);
      } else {
        std::memset(out, 0, 4);
      }
      out += 4;
    }
  }
}

}  // namespace

std::optional<PAL::PictureFormat> GetPictureFormat(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (EndsWith(upper, ".PNG")) return PAL::PictureFormat::Png;
  if (EndsWith(upper, ".BMP")) return PAL::PictureFormat::Bmp;
  if (EndsWith(upper, ".JPG")) return PAL::PictureFormat::Jpeg;
  return std::nullopt;
}

bool IsPictureName(std::string_view name) { return GetPictureFormat(name).has_value(); }

namespace {

bool TakePicture(PAL::PictureError result, PAL::DecodedPicture& decoded, RgbaImage& out, PAL::PictureError* error) {
  if (error) *error = result;
  if (result != PAL::PictureError::None) return false;
  out.width = decoded.width;
  out.height = decoded.height;
  out.pixels = std::move(decoded.pixels);
  return true;
}

}  // namespace

bool DecodePicture(std::string_view name, RgbaImage& out, PAL::PictureError* error) {
  if (error) *error = PAL::PictureError::None;
  const std::optional<PAL::PictureFormat> format = GetPictureFormat(name);
  if (!format) return false;
  PAL::DecodedPicture decoded;
  return TakePicture(PAL::DecodePictureFile(PAL::ResolvePath(name), *format, kPictureLimits, decoded), decoded, out,
                     error);
}

bool DecodePictureMemory(PAL::PictureFormat format, const std::uint8_t* data, std::size_t size, RgbaImage& out,
                         PAL::PictureError* error) {
  PAL::DecodedPicture decoded;
  return TakePicture(PAL::DecodePictureMemory(data, size, format, kPictureLimits, decoded), decoded, out, error);
}

bool DecodePictureFileBytes(PAL::PictureFormat format, const std::vector<std::uint8_t>& file, RgbaImage& out,
                            PAL::PictureError* error) {
  PAL::DecodedPicture decoded;
  return TakePicture(PAL::DecodePictureFileBytes(file, format, kPictureLimits, decoded), decoded, out, error);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> ComputeLevelSizes(std::uint32_t width, std::uint32_t height,
                                                                       bool mipmaps, bool nonPowerOfTwo,
                                                                       std::uint32_t maxSize) {
  std::uint32_t tw = width;
  std::uint32_t th = height;
  if (!nonPowerOfTwo) {
    tw = NearestPowerOfTwo(width);
    th = NearestPowerOfTwo(height);
  }
  if (maxSize > 0) {
    tw = std::min(tw, maxSize);
    th = std::min(th, maxSize);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> levels;
  for (std::uint32_t level = 0; level < 32; ++level) {
    // Sizes in single-precision floats, floored and raised to at least 1.
    const float divisor = std::ldexp(1.0f, static_cast<int>(level));
    float lw = std::floor(static_cast<float>(tw) / divisor);
    float lh = std::floor(static_cast<float>(th) / divisor);
    if (lw < 1.0f) lw = 1.0f;
    if (lh < 1.0f) lh = 1.0f;
    const auto w = static_cast<std::uint32_t>(lw);
    const auto h = static_cast<std::uint32_t>(lh);
    levels.emplace_back(w, h);
    if (!mipmaps) break;
    if (w == 1 && h == 1) break;
  }
  return levels;
}

RgbaImage ScalePicture(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
  RgbaImage result;
  result.width = width;
  result.height = height;
  if (width == source.width && height == source.height) {
    result.pixels = source.pixels;
    return result;
  }
  result.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  ScalePictureInto(source, width, height, result.pixels.data());
  return result;
}

void ScalePictureInto(const RgbaImage& source, std::uint32_t width, std::uint32_t height, std::uint8_t* out) {
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  if (size == 0) return;
  if (width == source.width && height == source.height) {
    std::memcpy(out, source.pixels.data(), size);
    return;
  }
  if (source.width == 0 || source.height == 0 || width == 0 || height == 0) {
    std::memset(out, 0, size);
    return;
  }
  const AxisTaps columns = MakeTaps(source.width, width);
  const AxisTaps rows = MakeTaps(source.height, height);
  if (TapsAreWholeRuns(columns) && TapsAreWholeRuns(rows)) {
    ScaleWhole(source, columns, rows, out);
    return;
  }
  const std::uint8_t* in = source.pixels.data();
  const std::size_t sourceStride = static_cast<std::size_t>(source.width) * 4;
  const double* rowWeightsAll = rows.weights.data();
  const double* columnWeightsAll = columns.weights.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const double* rowWeights = rowWeightsAll + rows.offset[y];
    const std::uint32_t rowTaps = rows.offset[y + 1] - rows.offset[y];
    const std::uint8_t* rowBase = in + rows.first[y] * sourceStride;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      const double* columnWeights = columnWeightsAll + columns.offset[x];
      const std::uint32_t columnTaps = columns.offset[x + 1] - columns.offset[x];
      const std::uint8_t* base = rowBase + static_cast<std::size_t>(columns.first[x]) * 4;
      // Every product, sum and their order as in the filter's definition
      // (each sum adds its taps row by row, left to right): the bytes
      // depend on the rounding of each step. Named sums and one load per
      // pixel keep the loop in registers in sanitizer builds too.
      double weightSum = 0.0, alphaSum = 0.0;
      double plainR = 0.0, plainG = 0.0, plainB = 0.0;
      double weightedR = 0.0, weightedG = 0.0, weightedB = 0.0;
      for (std::uint32_t j = 0; j < rowTaps; ++j) {
        const double rowWeight = rowWeights[j];
        const std::uint8_t* p = base + j * sourceStride;
        for (std::uint32_t i = 0; i < columnTaps; ++i, p += 4) {
          const double w = rowWeight * columnWeights[i];
          if (w == 0.0) continue;
          const std::uint32_t pixel = LoadPixel(p);
          const double r = pixel & 0xFFu, g = (pixel >> 8) & 0xFFu, b = (pixel >> 16) & 0xFFu;
          const double wa = w * (pixel >> 24);
          weightSum += w;
          alphaSum += wa;
          plainR += w * r;
          weightedR += wa * r;
          plainG += w * g;
          weightedG += wa * g;
          plainB += w * b;
          weightedB += wa * b;
        }
      }
      const double plain[3] = {plainR, plainG, plainB};
      const double weighted[3] = {weightedR, weightedG, weightedB};
      if (weightSum <= 0.0) {
        std::memset(out, 0, 4);
        continue;
      }
      // Colour weighted by alpha (premultiplied filtering) so transparent
      // pixels do not darken visible edges; an all-transparent area keeps
      // its plain average colour.
      for (int c = 0; c < 3; ++c) {
        out[c] = ToByte(alphaSum > 0.0 ? weighted[c] / alphaSum : plain[c] / weightSum);
      }
      out[3] = ToByte(alphaSum / weightSum);
    }
  }
}

void GetTransparentPixelColor(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height, std::size_t stride,
                              std::uint32_t x, std::uint32_t y, std::uint8_t out[4]) {
  static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  float sum[3] = {0.0f, 0.0f, 0.0f};
  int count = 0;
  for (const auto& offset : kNeighbours) {
    const std::int64_t nx = static_cast<std::int64_t>(x) + offset[0];
    const std::int64_t ny = static_cast<std::int64_t>(y) + offset[1];
    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
    const std::uint8_t* p = rows + static_cast<std::size_t>(ny) * stride + static_cast<std::size_t>(nx) * 4;
    if (p[3] == 0) continue;
    sum[0] += p[0];
    sum[1] += p[1];
    sum[2] += p[2];
    ++count;
  }
  const std::uint8_t* self = rows + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
  if (count == 0) {
    std::memcpy(out, self, 4);
    return;
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / static_cast<float>(count));
  out[3] = 0;
}

namespace {

// A visible pixel as four 16-bit lanes (red, green, blue, a count of 1) in
// one word, so that sums of up to 257 pixels add lane by lane in one add;
// a transparent pixel as 0.
std::uint64_t VisibleLanes(std::uint32_t pixel) {
  if ((pixel >> 24) == 0) return 0;
  return (pixel & 0xFFu) | (static_cast<std::uint64_t>((pixel >> 8) & 0xFFu) << 16) |
         (static_cast<std::uint64_t>((pixel >> 16) & 0xFFu) << 32) | (std::uint64_t{1} << 48);
}

// For every x of one row, the lanes of the visible pixels among x-1, x and
// x+1 added up.
void SumVisibleAcross(const std::uint8_t* row, std::uint32_t width, std::uint64_t* sums) {
  std::uint64_t previous = 0;
  std::uint64_t current = VisibleLanes(LoadPixel(row));
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint64_t next = x + 1 < width ? VisibleLanes(LoadPixel(row + (static_cast<std::size_t>(x) + 1) * 4)) : 0;
    sums[x] = previous + current + next;
    previous = current;
    current = next;
  }
}

}  // namespace

void ConvertPictureRows(const std::uint8_t* picture, std::uint32_t width, std::uint32_t height, std::uint8_t* out) {
  if (width == 0 || height == 0) return;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Which rows hold a visible and which a transparent pixel: a row without
  // a transparent pixel, or whose three-row window shows nothing, is copied.
  constexpr std::uint8_t kVisible = 1, kTransparent = 2;
  std::vector<std::uint8_t> kinds(height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* alpha = picture + y * stride + 3;
    std::uint8_t kind = 0;
    for (std::uint32_t x = 0; x < width && kind != (kVisible | kTransparent); ++x) {
      kind |= alpha[static_cast<std::size_t>(x) * 4] == 0 ? kTransparent : kVisible;
    }
    kinds[y] = kind;
  }
  const auto visible = [&](std::int64_t y) { return y >= 0 && y < height && (kinds[y] & kVisible); };
  // The across-sums of three rows at a time, row y in slot y % 3.
  std::vector<std::uint64_t> sums;
  std::int64_t summed[3] = {-1, -1, -1};
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = picture + y * stride;
    std::uint8_t* to = out + static_cast<std::size_t>(height - 1 - y) * stride;  // bottom row first
    if (!(kinds[y] & kTransparent) || !(visible(y - std::int64_t{1}) || visible(y) || visible(y + 1))) {
      std::memcpy(to, in, stride);
      continue;
    }
    // The 3 x 3 window is the across-sums of the rows above, at and below;
    // the transparent centre adds nothing to them.
    if (sums.empty()) sums.resize(std::size_t{width} * 3);
    const std::uint64_t* window[3];
    int windowRows = 0;
    for (std::int64_t k = y - std::int64_t{1}; k <= y + 1; ++k) {
      if (!visible(k)) continue;
      std::uint64_t* slot = sums.data() + static_cast<std::size_t>(k % 3) * width;
      if (summed[k % 3] != k) {
        SumVisibleAcross(picture + static_cast<std::size_t>(k) * stride, width, slot);
        summed[k % 3] = k;
      }
      window[windowRows++] = slot;
    }
    // Visible pixels, and transparent ones with nothing visible around,
    // keep their bytes.
    std::memcpy(to, in, stride);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>(x) * 4;
      if (in[at + 3] != 0) continue;
      std::uint64_t total = window[0][x];
      for (int k = 1; k < windowRows; ++k) total += window[k][x];
      const auto count = static_cast<std::uint32_t>(total >> 48);
      if (count == 0) continue;
      // Sums of at most eight bytes are exact in float, so this is the
      // division GetTransparentPixelColor makes, to the bit.
      const auto divisor = static_cast<float>(count);
      for (int c = 0; c < 3; ++c) {
        const auto sum = static_cast<std::uint32_t>((total >> (16 * c)) & 0xFFFFu);
        to[at + c] = static_cast<std::uint8_t>(static_cast<float>(sum) / divisor);
      }
      to[at + 3] = 0;
    }
  }
}

void ConvertPictureToSurface(const RgbaImage& picture, Surface& surface) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(picture.width) * picture.height * 4);
  ConvertPictureRows(picture.pixels.data(), picture.width, picture.height, pixels.data());
  surface.Assign(picture.width, picture.height, std::move(pixels));
}

}  // namespace Renderer

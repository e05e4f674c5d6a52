/*
 * Checks the way a picture takes from file name to pixels: the name is recognised, the file is
 * decoded to RGBA, and the result is turned into a surface with its bottom row first, or scaled to
 * another size. Raw pictures are parsed straight into a surface. For the converter and the scaler,
 * slow reference functions recompute the result one pixel at a time, and the tests compare every
 * byte with them. The generated pictures come from fixed seeds, so a failure repeats on the next
 * run. Files are written to temporary paths and removed by the test that made them.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_Surface.h"
#include "tests/renderer/RendererTestSupport.h"

namespace {

using namespace Renderer;
using RendererTest::TempPath;

// Returns a vector rather than an array so that a single pixel can be compared directly with the
// pixels of a one-pixel picture and can be passed to Row.
std::vector<std::uint8_t> Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }

// Joins pixels from left to right into the packed four-bytes-per-pixel layout that RgbaImage uses,
// with no padding at the end.
std::vector<std::uint8_t> Row(std::initializer_list<std::vector<std::uint8_t>> pixels) {
  std::vector<std::uint8_t> bytes;
  for (const auto& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// The dot counts as one of the four letters: "x.jpeg" ends in "jpeg", which is not ".jpg", and
// "png" is too short to hold a dot and an extension.
TEST(RendererPictures, PictureNamesAreTestedByTheirLastFourLettersInAnyCase) {
  EXPECT_TRUE(IsPictureName("a\\b\\Hero.png"));
  EXPECT_TRUE(IsPictureName("x.BmP"));
  EXPECT_TRUE(IsPictureName("x.jpg"));
  EXPECT_FALSE(IsPictureName("x.jpeg"));
  EXPECT_FALSE(IsPictureName("png"));
  EXPECT_FALSE(IsPictureName(""));
}

TEST(RendererPictures, EveryFormatDecodesToRgbaWithTheBottomRowFirst) {
  // 16 x 16 (JPEG blocks mix colours in smaller pictures): the top half
  // red, the bottom half blue.
  constexpr std::uint32_t kSide = 16;
  // Two flat halves make the row order visible: if the surface kept the order of the file, its
  // first pixel would be red instead of blue.
  std::vector<std::uint8_t> topFirst;
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const auto p = y < kSide / 2 ? Pixel(255, 0, 0, 255) : Pixel(0, 0, 255, 255);
      topFirst.insert(topFirst.end(), p.begin(), p.end());
    }
  }
  for (const char* extension : {".png", ".bmp", ".jpg"}) {
    const std::string path = TempPath(std::string("rows") + extension);
    RendererTest::WritePicture(path, kSide, kSide, topFirst);
    Core::SmartPtr<Surface> surface(HVX_NEW Surface(path));
    // Removed before the assertions, because a failing ASSERT leaves the test at once and the file
    // would stay behind.
    std::filesystem::remove(path);
    ASSERT_EQ(surface->GetWidth(), kSide) << extension;
    ASSERT_EQ(surface->GetHeight(), kSide);
    EXPECT_EQ(surface->GetPitch(), kSide * 4);
    const std::uint8_t* first = surface->GetPixels();
    // Start of the last stored row: 15 rows of 64 bytes, so byte 960.
    const std::uint8_t* last = surface->GetPixels() + (kSide - 1) * kSide * 4;
    const int tolerance = std::string(extension) == ".jpg" ? 24 : 0;  // lossy
    EXPECT_NEAR(first[2], 255, tolerance) << extension;  // bottom (blue) row first
    EXPECT_NEAR(first[0], 0, tolerance) << extension;
    EXPECT_NEAR(last[0], 255, tolerance) << extension;
    EXPECT_NEAR(last[2], 0, tolerance) << extension;
    EXPECT_EQ(first[3], 255) << extension;  // no alpha in the file: opaque
  }
}

// DecodePicture keeps the row order handed to WritePicture, so the bytes compare without a flip;
// turning the rows over belongs to the step that fills a surface.
TEST(RendererPictures, LosslessPicturesDecodeToTheirExactBytes) {
  // Every byte kept, the colour of fully transparent pixels too: PNG with
  // alpha (decoded straight to R G B A) and BMP (converted), at an odd width.
  constexpr std::uint32_t kWidth = 13, kHeight = 5;
  std::uint32_t seed = 4242;
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A linear congruential generator that relies on unsigned wrap-around. The byte is taken from
    // the top of the seed because the low bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = static_cast<std::uint8_t>(seed >> 24);
    // Every fourth byte is alpha. Values below 80 become 0, so nearly a third of the pixels are
    // fully transparent while still carrying random colours that a careless decoder would lose.
    if (i % 4 == 3 && pixels[i] < 80) pixels[i] = 0;
  }
  for (const char* extension : {".png", ".bmp"}) {
    std::vector<std::uint8_t> expected = pixels;
    if (std::string(extension) == ".bmp") {
      for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;  // written opaque
    }
    const std::string path = TempPath(std::string("exact") + extension);
    RendererTest::WritePicture(path, kWidth, kHeight, expected);
    RgbaImage decoded;
    const bool ok = DecodePicture(path, decoded);
    // The result is kept in ok so that the file is gone before ASSERT_TRUE can end the test.
    std::filesystem::remove(path);
    ASSERT_TRUE(ok) << extension;
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_EQ(decoded.height, kHeight);
    EXPECT_EQ(decoded.pixels, expected) << extension;
  }
}

// A fully transparent pixel gets the plain average of the neighbours whose alpha is not 0, so that
// filtering at an edge does not blend in a hidden colour. Its own alpha stays 0.
TEST(RendererPictures, TransparentPixelsTakeTheirVisibleNeighboursColour) {
  RgbaImage picture;
  picture.width = 3;
  picture.height = 1;
  picture.pixels = Row({Pixel(255, 0, 0, 255), Pixel(10, 20, 30, 0), Pixel(0, 0, 255, 128)});
  Surface surface(3, 1, 0);
  ConvertPictureToSurface(picture, surface);
  const std::uint8_t* middle = surface.GetPixels() + 4;
  // Red is (255 + 0) / 2 = 127.5, cut to 127, and blue likewise. The neighbour with alpha 128
  // counts as much as the opaque one; weighting by alpha would give a blue of 85.
  EXPECT_EQ(Row({Pixel(middle[0], middle[1], middle[2], middle[3])}), Pixel(127, 0, 127, 0));

  // Neighbours are read from the picture as it was, not as recoloured.
  picture.pixels = Row({Pixel(1, 2, 3, 0), Pixel(4, 5, 6, 0), Pixel(90, 90, 90, 255)});
  ConvertPictureToSurface(picture, surface);
  EXPECT_EQ(surface.GetPixels()[0], 1);  // no visible neighbour: unchanged
  // Only the third pixel is visible, so the average has one member and is 90. The first pixel is
  // two steps away from it and is not reached.
  EXPECT_EQ(surface.GetPixels()[4], 90);

  // A picture that is transparent everywhere keeps every colour.
  picture.pixels = Row({Pixel(9, 8, 7, 0), Pixel(6, 5, 4, 0), Pixel(3, 2, 1, 0)});
  ConvertPictureToSurface(picture, surface);
  // Three pixels of four bytes in a single row, so the bottom-first order does not show and the
  // bytes compare directly.
  EXPECT_EQ(std::vector<std::uint8_t>(surface.GetPixels(), surface.GetPixels() + 12), picture.pixels);
}

// The transparent-pixel rule written plainly, one pixel and its eight
// neighbours at a time with float sums: the converter's row sums must give
// the same bytes.
std::vector<std::uint8_t> ReferenceSurfaceRows(const RgbaImage& picture) {
  const std::uint32_t w = picture.width, h = picture.height;
  std::vector<std::uint8_t> rows(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* self = &picture.pixels[(std::size_t{y} * w + x) * 4];
      // Picture row y goes to surface row h - 1 - y: with five rows, row 0 lands in row 4.
      std::uint8_t* out = &rows[(std::size_t{h - 1 - y} * w + x) * 4];
      // The copy comes first, so both early exits below leave the pixel with its own colour and
      // alpha.
      std::copy(self, self + 4, out);
      if (self[3] != 0) continue;
      float sum[3] = {0, 0, 0};
      int count = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Signed 64-bit positions let column 0 minus 1 be -1 and fail the range test; in
          // unsigned arithmetic it would wrap to a huge number.
          const std::int64_t nx = std::int64_t{x} + dx, ny = std::int64_t{y} + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::uint8_t* p = &picture.pixels[(static_cast<std::size_t>(ny) * w + nx) * 4];
          if (p[3] == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
          ++count;
        }
      }
      if (count == 0) continue;
      // At most eight neighbours of 255 add up to 2040, which a float holds exactly. The cast
      // drops the fraction, so the converter has to round down as well.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / count);
      out[3] = 0;
    }
  }
  return rows;
}

TEST(RendererPictures, TransparentPixelsMatchThePlainRuleOnAwkwardPictures) {
  // Each case: a size and the chance (of 256) that a pixel is visible;
  // colours random with many 255s (the largest sums) and some partial alpha.
  struct Case {
    std::uint32_t width, height;
    int visible;  // of 256; -1: one visible pixel in a corner; -2: rows alternate
  };
  // A 1 x 1 picture has no neighbours at all, and single rows and columns lack them on two sides.
  // A chance of 256 makes every pixel visible, since a byte is always below it, and 0 makes none
  // visible.
  const Case cases[] = {{1, 1, 0},     {1, 1, 256},  {1, 7, 128},  {7, 1, 128},  {2, 2, 128}, {3, 3, -1},
                        {9, 4, 256},   {9, 4, 0},    {16, 16, 40}, {16, 16, 220}, {33, 17, 128},
                        {17, 33, 8},   {64, 9, -2},  {5, 40, -1},  {300, 3, 128}};
  std::uint32_t seed = 777;
  // Captures the seed by reference, so the sequence runs on from case to case. Adding or moving a
  // case changes the pictures of the cases after it.
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  for (const Case& c : cases) {
    RgbaImage picture{c.width, c.height, std::vector<std::uint8_t>(std::size_t{c.width} * c.height * 4)};
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        std::uint8_t* p = &picture.pixels[(std::size_t{y} * c.width + x) * 4];
        for (int k = 0; k < 3; ++k) p[k] = next() < 64 ? 255 : next();
        bool visible = next() < c.visible;
        // The last column of the top row; after the flip it is in the last row of the surface.
        // Pixels not touching it must keep their colours.
        if (c.visible == -1) visible = x == c.width - 1 && y == 0;
        // With nine rows only rows 1 and 5 can hold visible pixels. Row 3 lies between two empty
        // rows and has nothing to average, while rows 2 and 4 each draw from one side.
        if (c.visible == -2) visible = y % 4 == 1 && next() < 128;  // rows of nothing between
        // The partial values run from 1 to 254, so a pixel chosen as visible can never end up with
        // alpha 0.
        p[3] = !visible ? 0 : next() < 200 ? 255 : static_cast<std::uint8_t>(1 + next() % 254);
      }
    }
    // Starts with no pixels at all, so the conversion itself has to give the surface the size of
    // the picture.
    Surface surface(0, 0, 0);
    ConvertPictureToSurface(picture, surface);
    ASSERT_EQ(surface.GetWidth(), c.width);
    ASSERT_EQ(surface.GetHeight(), c.height);
    EXPECT_EQ(std::vector<std::uint8_t>(surface.GetPixels(), surface.GetPixels() + picture.pixels.size()),
              ReferenceSurfaceRows(picture))
        << c.width << "x" << c.height << " visible " << c.visible;
  }
}

TEST(RendererPictures, ScalingIsAreaAveragingDownBilinearUpAndExactAtTheSameSize) {
  RgbaImage picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels = Row({Pixel(255, 0, 0, 255), Pixel(0, 0, 255, 255), Pixel(0, 0, 0, 0), Pixel(0, 255, 0, 255)});
  // At the same size even the colour of the transparent pixel must come through untouched.
  EXPECT_EQ(ScalePicture(picture, 2, 2).pixels, picture.pixels);

  // The three opaque pixels have an alpha sum of 765, so each channel is 255 * 255 / 765 = 85, and
  // alpha is 765 / 4 = 191.25, rounded to 191. A plain average over four pixels would give a
  // darker 64.
  const RgbaImage one = ScalePicture(picture, 1, 1);
  // Colour weighted by alpha: the transparent black pixel does not darken.
  EXPECT_EQ(one.pixels, Pixel(85, 85, 85, 191));

  RgbaImage ramp;
  ramp.width = 2;
  ramp.height = 1;
  ramp.pixels = Row({Pixel(0, 0, 0, 255), Pixel(200, 200, 200, 255)});
  // Output centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are clamped
  // to 0 and 1, which gives 0, 50, 150 and 200.
  const RgbaImage grown = ScalePicture(ramp, 4, 1);
  ASSERT_EQ(grown.pixels.size(), 16u);
  EXPECT_EQ(grown.pixels[0], 0);     // clamped at the edge
  EXPECT_EQ(grown.pixels[4], 50);    // a quarter of the way
  EXPECT_EQ(grown.pixels[8], 150);
  EXPECT_EQ(grown.pixels[12], 200);

  RgbaImage flat;
  flat.width = 7;
  flat.height = 5;
  flat.pixels.assign(7 * 5 * 4, 0);
  for (std::size_t i = 0; i < flat.pixels.size(); i += 4) {
    flat.pixels[i] = 10;
    flat.pixels[i + 1] = 20;
    flat.pixels[i + 2] = 30;
    flat.pixels[i + 3] = 255;
  }
  // Neither 7 / 4 nor 5 / 2 is whole, so source pixels are shared between outputs. A single colour
  // must still come out unchanged, which fails if the weights are not divided by their sum.
  const RgbaImage shrunk = ScalePicture(flat, 4, 2);
  for (std::size_t i = 0; i < shrunk.pixels.size(); i += 4) {
    ASSERT_EQ(Row({Pixel(shrunk.pixels[i], shrunk.pixels[i + 1], shrunk.pixels[i + 2], shrunk.pixels[i + 3])}),
              Pixel(10, 20, 30, 255));
  }
  EXPECT_EQ(ScalePicture(flat, 4, 2).pixels, shrunk.pixels);  // deterministic
}

// The filter as documented, one output pixel at a time with weights in
// doubles: the scaler's whole-factor shortcut must give the same bytes.
RgbaImage ReferenceScale(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
  // The run of source pixels that feeds one output pixel along one axis: weights[k] belongs to
  // source pixel first + k.
  struct Tap {
    std::uint32_t first;
    std::vector<double> weights;
  };
  const auto taps = [](std::uint32_t from, std::uint32_t to) {
    std::vector<Tap> all;
    const double scale = static_cast<double>(from) / to;
    for (std::uint32_t i = 0; i < to; ++i) {
      Tap tap{0, {}};
      if (to < from) {
        // Shrinking weighs each source pixel by the length it shares with the output pixel. From 7
        // to 4, output 1 covers 1.75 to 3.5, so pixels 1, 2 and 3 weigh 0.25, 1 and 0.5.
        const double begin = i * scale, end = (i + 1) * scale;
        tap.first = static_cast<std::uint32_t>(std::floor(begin));
        // Limited to the source size, because rounding in the product could push the end just past
        // the last pixel and ceil would then reach one too far.
        const auto last = std::min(static_cast<std::uint32_t>(std::ceil(end)), from);
        for (std::uint32_t s = tap.first; s < last; ++s) {
          tap.weights.push_back(std::max(0.0, std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s))));
        }
      } else {
        // Growing mixes the two source pixels around the mapped centre. At equal sizes the centre
        // is exactly i, so the weights are 1 and 0 and the pixel is copied.
        const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, from - 1.0);
        tap.first = static_cast<std::uint32_t>(std::floor(centre));
        tap.weights.push_back(1.0 - (centre - tap.first));
        // On the last source pixel there is no right neighbour; the clamp has already made the
        // fraction 0 there, so nothing is lost by leaving it out.
        if (tap.first + 1 < from) tap.weights.push_back(centre - tap.first);
      }
      all.push_back(tap);
    }
    return all;
  };
  // Rounds halves up, unlike the truncation used for transparent pixels: 63.75 becomes 64.
  const auto toByte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); };
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
  const auto columns = taps(source.width, width);
  const auto rows = taps(source.height, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Two colour sums run side by side: one weighted by area and alpha for the usual case, one
      // by area alone for when everything under the output pixel is transparent.
      double weightSum = 0, alphaSum = 0, plain[3] = {0, 0, 0}, weighted[3] = {0, 0, 0};
      for (std::size_t j = 0; j < rows[y].weights.size(); ++j) {
        for (std::size_t i = 0; i < columns[x].weights.size(); ++i) {
          const double w = rows[y].weights[j] * columns[x].weights[i];
          if (w == 0.0) continue;
          const std::uint8_t* p =
              &source.pixels[((rows[y].first + j) * source.width + columns[x].first + i) * 4];
          const double wa = w * p[3];
          weightSum += w;
          alphaSum += wa;
          for (int c = 0; c < 3; ++c) {
            plain[c] += w * p[c];
            weighted[c] += wa * p[c];
          }
        }
      }
      if (weightSum <= 0.0) continue;
      std::uint8_t* o = &out.pixels[(std::size_t{y} * width + x) * 4];
      // With an alpha sum of 0 the weighted form would divide by zero; the plain average keeps the
      // hidden colours instead.
      for (int c = 0; c < 3; ++c) o[c] = toByte(alphaSum > 0.0 ? weighted[c] / alphaSum : plain[c] / weightSum);
      o[3] = toByte(alphaSum / weightSum);
    }
  }
  return out;
}

TEST(RendererPictures, EveryLevelOfATextureMatchesTheFilterByteForByte) {
  // Random colours; alpha mostly 0 or 255 with some partial values, as in
  // sprites with soft edges. Power-of-two and odd sides, every level size of
  // a mipmapped load, a grow and a fractional shrink.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  const std::pair<std::uint32_t, std::uint32_t> shapes[] = {{64, 32}, {86, 36}, {75, 125}, {1, 9}, {3, 1}};
  for (const auto& [w, h] : shapes) {
    RgbaImage picture{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
      for (int c = 0; c < 3; ++c) picture.pixels[i + c] = next();
      const std::uint8_t roll = next();
      // 100 of 256 rolls give transparent pixels and 100 give opaque ones; the other 56 take a
      // random alpha.
      picture.pixels[i + 3] = roll < 100 ? 0 : roll < 200 ? 255 : next();
    }
    auto sizes = ComputeLevelSizes(w, h, true, true, 4096);
    sizes.emplace_back(w * 3, h * 2);
    // Integer arithmetic: 64 becomes 43 and 86 becomes 58. The added 1 keeps a width of 1 from
    // becoming 0.
    sizes.emplace_back(w * 2 / 3 + 1, h);
    for (const auto& [lw, lh] : sizes) {
      EXPECT_EQ(ScalePicture(picture, lw, lh).pixels, ReferenceScale(picture, lw, lh).pixels)
          << w << "x" << h << " to " << lw << "x" << lh;
    }
  }
}

TEST(RendererRawPictures, TheHeaderIsCheckedBeforeAnythingIsRead) {
  Surface surface(1, 1, 0);
  const auto good = RendererTest::RawPicture(7, 2, 1, 8, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(surface.ParseRawPicture(good.data(), good.size()));
  EXPECT_EQ(surface.GetWidth(), 2u);
  // The surface reports format 0 whatever the header says, and keeps the 7 from the header
  // separately as the stored format.
  EXPECT_EQ(surface.GetFormat(), 0u);
  EXPECT_EQ(surface.GetStoredFormat(), 7u);
  EXPECT_EQ(std::vector<std::uint8_t>(surface.GetPixels(), surface.GetPixels() + 8),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  struct Bad {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Each entry aims at one check. In 32 bits 0xFFFFFFFF squared wraps to 1, for which the four
  // bytes given would be enough. The 16385-wide picture has all its pixels, so only its side can
  // refuse it.
  const Bad bad[] = {
      {"short header", {1, 2, 3}},
      {"zero width", RendererTest::RawPicture(0, 0, 1, 0, {})},
      {"product overflows 32 bits", RendererTest::RawPicture(0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, {1, 2, 3, 4})},
      {"65536 x 65536 wraps to 0", RendererTest::RawPicture(0, 65536, 65536, 0, {})},
      {"side too large", RendererTest::RawPicture(0, 16385, 1, 0, std::vector<std::uint8_t>(16385 * 4))},
      {"pixels missing", RendererTest::RawPicture(0, 2, 2, 8, {1, 2, 3, 4})},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(surface.ParseRawPicture(b.bytes.data(), b.bytes.size())) << b.what;
    // A refused header must be found before the surface is changed, so the width is still the 2 of
    // the good picture.
    EXPECT_EQ(surface.GetWidth(), 2u) << b.what;  // the previous picture stays
  }

  // The same rules through a file: a bad header gives the default pattern.
  const std::string path = TempPath("short.raw");
  // The header asks for 100 rows of 400 bytes and only four bytes follow.
  RendererTest::WriteBytes(path, RendererTest::RawPicture(0, 100, 100, 400, {1, 2, 3, 4}));
  Surface fromFile(path);
  EXPECT_EQ(fromFile.GetWidth(), 256u);
  // In the default pattern a colour byte is row XOR column: row 3, column 5 holds 6.
  EXPECT_EQ(fromFile.GetPixels()[(3 * 256 + 5) * 4], 3 ^ 5);
  RendererTest::WriteBytes(path, good);
  Surface rawFile(path);
  EXPECT_EQ(rawFile.GetWidth(), 2u);
  EXPECT_EQ(rawFile.GetPixels()[7], 8);
  std::filesystem::remove(path);

  Surface pattern("");
  EXPECT_EQ(pattern.GetWidth(), 256u);
  EXPECT_EQ(pattern.GetPitch(), 1024u);
  // Row 255, column 1: the alpha is opaque and the colour is 255 ^ 1 = 254.
  EXPECT_EQ(pattern.GetPixels()[(255 * 256 + 1) * 4 + 3], 255);
  EXPECT_EQ(pattern.GetPixels()[(255 * 256 + 1) * 4], 254);
}

}  // namespace

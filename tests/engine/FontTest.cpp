/*
 * Checks the font metrics parser and the text layout built on it. Sample metrics are turned into
 * file bytes by FbfBytes and read back by ParseFontMetrics, whole or damaged. BitmapFont then
 * combines such metrics with a texture of known size to give glyph cells, fallback glyphs and text
 * extents. The expected numbers depend on the sample's line height of 30 and cell size of 25.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Engine_BitmapFont.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Engine::BitmapFont;
using Engine::FontMetrics;
using LeavesTest::FbfBytes;
using LeavesTest::SampleMetrics;

// The texture is square, as the one argument serves for both sides. Its size matters because
// texture coordinates are pixel positions divided by it.
Core::SmartPtr<BitmapFont> SampleFont(std::uint32_t textureWidth = 256) {
  return new BitmapFont("sample", SampleMetrics(), new LeavesTest::SizedTexture(textureWidth, textureWidth));
}

TEST(FontMetricsReader, ReadsEveryFieldInFileOrder) {
  FontMetrics metrics = SampleMetrics();
  // Values that stand out from the sample: a fraction, a negative number and a character code
  // needing both bytes, the last in the final record, so a wrong type or offset shows.
  metrics.glyphs[33].g6 = 1.5f;
  metrics.glyphs[33].g7 = -3;
  metrics.glyphs[95].character = 0xBEEF;
  const std::vector<std::uint8_t> bytes = FbfBytes(metrics, 7);
  // Four bytes of name length, 7 name units of 2 bytes, a 32-byte header and 96 glyph records of
  // 34 bytes make 3314 bytes.
  ASSERT_EQ(bytes.size(), 4u + 14u + 32u + 96u * 34u);

  FontMetrics read;
  ASSERT_TRUE(Engine::ParseFontMetrics(bytes.data(), bytes.size(), read));
  EXPECT_EQ(0, std::memcmp(read.header, metrics.header, sizeof(read.header)));
  EXPECT_EQ(read.LineHeight(), 30);
  EXPECT_EQ(read.CellSize(), 25);
  for (std::uint32_t k = 0; k < Engine::kGlyphCount; ++k) {
    const Engine::Glyph& a = read.glyphs[k];
    const Engine::Glyph& b = metrics.glyphs[k];
    EXPECT_EQ(a.character, b.character);
    EXPECT_EQ(a.g1, b.g1);
    EXPECT_EQ(a.g2, b.g2);
    EXPECT_EQ(a.g3, b.g3);
    EXPECT_EQ(a.g6, b.g6);
    EXPECT_EQ(a.g7, b.g7);
    EXPECT_EQ(a.g8, b.g8);
  }
  // Nothing after the last glyph record is read.
  std::vector<std::uint8_t> longer = bytes;
  longer.resize(longer.size() + 100, 0xAB);
  EXPECT_TRUE(Engine::ParseFontMetrics(longer.data(), longer.size(), read));
}

// A failed parse must return false and leave the caller's metrics untouched, wherever the data
// runs out.
TEST(FontMetricsReader, DamagedFilesFailAndLeaveTheMetricsAlone) {
  const std::vector<std::uint8_t> good = FbfBytes(SampleMetrics(), 3);
  // Overwrites the name length, stored low byte first, and leaves the rest alone. With 23 units
  // instead of 3, the name takes 40 bytes more, so the glyph records end 40 bytes past the file.
  // The largest length would wrap if doubled in 32 bits.
  auto withNameUnits = [&](std::uint32_t units) {
    std::vector<std::uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(units >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"shorter than the name length", {1, 0}},
      {"name only", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
      {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
      {"last glyph record cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"name runs past the end", withNameUnits(1000000)},
      {"largest name length", withNameUnits(0xFFFFFFFFu)},
      {"name swallows the glyphs", withNameUnits(3 + 20)},
  };
  for (const Case& c : cases) {
    FontMetrics out;
    // Marker values in the header and in a glyph; either would be lost if the parser wrote to its
    // output before it had checked the whole length.
    out.header[0] = 77;
    out.glyphs[5].g2 = 99;
    EXPECT_FALSE(Engine::ParseFontMetrics(c.bytes.data(), c.bytes.size(), out)) << c.what;
    EXPECT_EQ(out.header[0], 77) << c.what;
    EXPECT_EQ(out.glyphs[5].g2, 99) << c.what;
  }
}

// Cells are 25 pixels wide, ten to a row, and v runs upwards from the bottom of the texture. Glyph
// 95 is in row 9, column 5, so it spans 125 to 150 across and 225 to 250 down from the top, which
// gives v from 6/256 to 31/256.
TEST(BitmapFont, GlyphCellsFollowTheGridFromTheTop) {
  Core::SmartPtr<BitmapFont> font = SampleFont(256);
  struct Case {
    char character;
    float u0, u1, vBottom, vTop;
  };
  const Case cases[] = {
      {' ', 0.0f, 0.09765625f, 0.90234375f, 1.0f},                    // glyph 0
      {'*', 0.0f, 0.09765625f, 0.8046875f, 0.90234375f},              // glyph 10 starts row 1
      {'\x7f', 5 * 25 / 256.0f, 6 * 25 / 256.0f, (256 - 250) / 256.0f, (256 - 225) / 256.0f},  // glyph 95
  };
  for (const Case& c : cases) {
    const float* t = font->GetGlyphTexCoords(c.character);
    // Bottom left, bottom right, top right, top left.
    EXPECT_FLOAT_EQ(t[0], c.u0) << int(c.character);
    EXPECT_FLOAT_EQ(t[1], c.vBottom) << int(c.character);
    EXPECT_FLOAT_EQ(t[2], c.u1) << int(c.character);
    EXPECT_FLOAT_EQ(t[3], c.vBottom) << int(c.character);
    EXPECT_FLOAT_EQ(t[4], c.u1) << int(c.character);
    EXPECT_FLOAT_EQ(t[5], c.vTop) << int(c.character);
    EXPECT_FLOAT_EQ(t[6], c.u0) << int(c.character);
    EXPECT_FLOAT_EQ(t[7], c.vTop) << int(c.character);
  }
}

TEST(BitmapFont, CharactersOutsideTheTableGiveTheSpace) {
  Core::SmartPtr<BitmapFont> font = SampleFont();
  const float* space = font->GetGlyphTexCoords(' ');
  for (int code : {0, 9, 10, 31, 128, 200, 255}) {
    // Codes from 128 up turn negative where char is signed, so the lookup must not use the
    // character directly as an index.
    const char character = static_cast<char>(code);
    EXPECT_EQ(font->GetGlyph(character).g1, 10) << code;
    // Compares pointers: the fallback is the space's own entry, not a copy of it.
    EXPECT_EQ(font->GetGlyphTexCoords(character), space) << code;
  }
  EXPECT_EQ(font->GetGlyph('A').g1, 10 + ('A' - 32));
  EXPECT_EQ(font->GetGlyph('\x7f').g1, 10 + 95);
}

TEST(BitmapFont, MeasureText) {
  FontMetrics metrics = SampleMetrics();
  // Only B gets this offset, so the "A\nB" case shows whether g7 counts towards the width.
  metrics.glyphs['B' - 32].g7 = 2;
  Core::SmartPtr<BitmapFont> font = new BitmapFont("m", metrics, new LeavesTest::SizedTexture(256, 256));
  // With A at index 33, gA is 43 and yA is 5. For "A\nB" that gives a width of 12 + 2 + 44 = 58
  // and a height of 36 + 20 - 5 = 51.
  const float gA = 10 + ('A' - 32);                     // g1 of A
  const float yA = 25 - (2 + 18) + ('A' - 32) % 3;      // w4 - (w6 + w2) + g8
  struct Case {
    const char* text;
    float width, height;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"A", gA, 20},
      // A, then B on the next line: B starts at the pen left by A plus its
      // g7 of 2 (the line feed does not rewind), 36 units down.
      {"A\nB", 12 + 2 + (10 + 34), (25 + 30 - (2 + 18) + 1) + 20 - yA},
      // A leading CR has no rectangle: the enclosing one starts at (0, 0).
      {"\rA", gA, yA + 20},
      // Space: advance by 1 at the baseline; the tab is four spaces.
      {" ", 12, 1},
      {"\t", 48, 1},
      // Two glyphs: the second starts at the advance of the first.
      {"AA", 12 + gA, 20},
  };
  for (const Case& c : cases) {
    // Starting from -1 proves that MeasureText writes both results even for an empty string, where
    // they must be 0.
    float width = -1, height = -1;
    font->MeasureText(Core::String(c.text), width, height);
    EXPECT_FLOAT_EQ(width, c.width) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(height, c.height) << '"' << c.text << '"';
  }
}

}  // namespace

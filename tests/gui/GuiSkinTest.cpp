/*
 * Checks how skin files are read and written, and how a skin frame becomes nine textured parts.
 * The file tests build their bytes by hand, so the stored format is pinned independently of the
 * writer under test. Reading must reject damaged input without touching the caller's frames or
 * reserving memory for a false count. The layout tests first apply a frame, which yields texture
 * coordinates and borders, and then lay the parts out from those borders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Memory.h"
#include "gui/Gui_Skin.h"

namespace {

using GUI::SkinRecord;
using GUI::TRectangle;
using Math::Vector2D;

// Writes the lowest byte first whatever the byte order of the machine running the test.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Copies the bits through memcpy, since reading a float through an integer pointer is undefined
// behaviour.
void PutF32(std::vector<std::uint8_t>& bytes, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(bytes, bits);
}
// The count is passed apart from the records so that a test can make it disagree with them. A file
// takes 4 bytes plus 32 for each record, its eight floats in the order listed below.
std::vector<std::uint8_t> SkinBytes(std::uint32_t count, const std::vector<SkinRecord>& records) {
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, count);
  for (const SkinRecord& r : records) {
    for (float f : {r.x, r.y, r.width, r.height, r.innerLeft, r.innerRight, r.innerBottom, r.innerTop})
      PutF32(bytes, f);
  }
  return bytes;
}

const SkinRecord kFixture{0, 0, 32, 32, 8, 24, 8, 24};
// Eight different values, so that swapped or skipped fields show up in a comparison.
const SkinRecord kOther{1, 2, 3, 4, 5, 6, 7, 8};

// Records the largest single allocation while installed.
struct LargestAllocation : Core::TrackingHook {
  // The hook points at this object from construction to destruction. Destruction sets it to null
  // instead of restoring an earlier one, so two of these must not be alive at once.
  LargestAllocation() { Core::SetTrackingHook(this); }
  ~LargestAllocation() override { Core::SetTrackingHook(nullptr); }
  // Keeps the largest single request rather than a total, since one oversized buffer is what the
  // test looks for.
  void OnAllocate(void*, bool, std::size_t size, const char*, int) override { largest = std::max(largest, size); }
  void OnRelease(void*, bool) override {}
  std::size_t largest = 0;
};

TEST(GuiSkinFile, ReadsCountAndRecordsAndRejectsWhatTheFileCannotHold) {
  std::vector<std::uint8_t> truncated = SkinBytes(2, {kFixture, kOther});
  // Two records make 4 + 64 = 68 bytes, and dropping one byte leaves the second record incomplete.
  truncated.resize(truncated.size() - 1);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::vector<SkinRecord> frames;
  };
  // A count may be smaller than the data but not larger. 0xFFFFFFFF would be -1 if taken as
  // signed, so it must not slip through a check against an upper limit alone.
  const Case cases[] = {
      {"one frame", SkinBytes(1, {kFixture}), true, {kFixture}},
      {"two frames", SkinBytes(2, {kFixture, kOther}), true, {kFixture, kOther}},
      {"no frames", SkinBytes(0, {}), true, {}},
      {"trailing bytes are ignored", SkinBytes(1, {kFixture, kOther}), true, {kFixture}},
      {"empty file", {}, false, {}},
      {"short count", {1, 0}, false, {}},
      {"count longer than the file", SkinBytes(3, {kFixture, kOther}), false, {}},
      {"last record cut short", truncated, false, {}},
      {"huge count", SkinBytes(0x7FFFFFFFu, {kFixture}), false, {}},
      {"negative count", SkinBytes(0xFFFFFFFFu, {kFixture}), false, {}},
      {"count above the maximum", SkinBytes(GUI::kMaxSkinFrames + 1, {}), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed read leaves what was there before.
    std::vector<SkinRecord> frames{kOther, kOther, kOther};
    // Installed after the vector above is filled, so only the memory file and the read itself are
    // measured.
    LargestAllocation largest;
    Core::MemoryFile file(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    EXPECT_EQ(GUI::ReadSkinFrames(file, frames), c.ok);
    if (c.ok) {
      EXPECT_EQ(frames, c.frames);
    } else {
      EXPECT_EQ(frames.size(), 3u);
    }
    // Reserving 0x7FFFFFFF records of 32 bytes would ask for almost 64 GiB, so the count must be
    // checked against the file before any allocation.
    EXPECT_LT(largest.largest, 64u * 1024u) << "nothing is allocated from a count the file cannot hold";
  }
}

TEST(GuiSkinFile, NonFiniteValuesBecomeZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Places NaN and both infinities in different fields. The finite fields between them must come
  // through unchanged, so the record is repaired and not rejected.
  const auto bytes = SkinBytes(1, {SkinRecord{nan, inf, -inf, 32, nan, 24, 8, 24}});
  Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  std::vector<SkinRecord> frames;
  ASSERT_TRUE(GUI::ReadSkinFrames(file, frames));
  EXPECT_EQ(frames[0], (SkinRecord{0, 0, 0, 32, 0, 24, 8, 24}));
}

TEST(GuiSkinFile, WriteThenReadRoundTrips) {
  Core::MemoryFile file;
  GUI::WriteSkinFrames(file, {kFixture, kOther});
  // Comparing with the hand-built bytes catches a format change that the reader and writer share,
  // which the round trip alone would miss.
  EXPECT_EQ(file.Bytes(), SkinBytes(2, {kFixture, kOther}));
  std::vector<SkinRecord> frames;
  ASSERT_TRUE(GUI::ReadSkinFrames(file, frames));
  EXPECT_EQ(frames, (std::vector<SkinRecord>{kFixture, kOther}));
}

TEST(GuiSkinFile, LoadsFromDiskAndFailsOnAMissingFile) {
  const std::string base = ::testing::TempDir() + "gui_skin_load_" + std::to_string(::getpid());
  {
    const auto bytes = SkinBytes(1, {kFixture});
    // The loader adds ".gui" to the base path itself. The enclosing scope closes the stream, which
    // flushes the bytes before they are loaded.
    std::ofstream out(base + ".gui", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<SkinRecord> frames;
  EXPECT_TRUE(GUI::LoadSkinFile(Core::ToCoreString(base), frames));
  EXPECT_EQ(frames, std::vector<SkinRecord>{kFixture});
  std::vector<SkinRecord> untouched{kOther};
  EXPECT_FALSE(GUI::LoadSkinFile(Core::ToCoreString(base + "_missing"), untouched));
  EXPECT_EQ(untouched, std::vector<SkinRecord>{kOther});
  std::remove((base + ".gui").c_str());
}

struct PartExpectation {
  float left, bottom, width, height;
};

// Expects the parts row by row from the top left, so 0 is the top left, 4 the centre and 8 the
// bottom right. Array references make the compiler check both lengths.
void ExpectParts(const TRectangle (&parts)[GUI::kSkinPartCount], const PartExpectation (&expected)[9]) {
  for (unsigned k = 0; k < GUI::kSkinPartCount; ++k) {
    SCOPED_TRACE(testing::Message() << "part " << k);
    EXPECT_FLOAT_EQ(parts[k].left, expected[k].left);
    EXPECT_FLOAT_EQ(parts[k].bottom, expected[k].bottom);
    EXPECT_FLOAT_EQ(parts[k].width, expected[k].width);
    EXPECT_FLOAT_EQ(parts[k].height, expected[k].height);
  }
}

TEST(GuiSkinLayout, NineSliceAt100x40) {
  TRectangle parts[GUI::kSkinPartCount];
  GUI::SkinBorders borders;
  // Must come before the layout call, which takes the borders filled in here. The right border is
  // 32 - 24 = 8.
  GUI::ApplySkinFrame(kFixture, 100, 40, 32, 32, parts, borders);
  GUI::LayoutSkinParts(Vector2D(5, 7), 100, 40, borders, parts);
  EXPECT_EQ(borders.left, 8);
  EXPECT_EQ(borders.right, 8);
  EXPECT_EQ(borders.top, 8);
  EXPECT_EQ(borders.bottom, 8);
  // Columns start at 5, 5 + 8 = 13 and 5 + 100 - 8 = 97, and the middle one is 100 - 16 = 84 wide.
  // Rows start at 7, 15 and 7 + 40 - 8 = 39, with a middle height of 24.
  const PartExpectation expected[9] = {
      {5, 39, 8, 8},  {13, 39, 84, 8},  {97, 39, 8, 8},   // top row
      {5, 15, 8, 24}, {13, 15, 84, 24}, {97, 15, 8, 24},  // middle row
      {5, 7, 8, 8},   {13, 7, 84, 8},   {97, 7, 8, 8},    // bottom row
  };
  ExpectParts(parts, expected);
  // The centre takes the middle of the picture; rows and columns meet.
  const TRectangle& centre = parts[GUI::kCentrePart];
  EXPECT_EQ(centre.GetTexCoord(0), Vector2D(0.25f, 0.25f));
  EXPECT_EQ(centre.GetTexCoord(1), Vector2D(0.75f, 0.25f));
  EXPECT_EQ(centre.GetTexCoord(2), Vector2D(0.75f, 0.75f));
  EXPECT_EQ(centre.GetTexCoord(3), Vector2D(0.25f, 0.75f));
  // The v coordinate grows upwards, so 1 is the top of the picture and 0 the bottom.
  EXPECT_EQ(parts[0].GetTexCoord(3), Vector2D(0, 1));    // top-left corner of the picture
  EXPECT_EQ(parts[8].GetTexCoord(1), Vector2D(1, 0));    // bottom-right corner
  EXPECT_EQ(parts[2].GetTexCoord(0), Vector2D(0.75f, 0.75f));
}

TEST(GuiSkinLayout, SmallerThanTheBordersLeavesTheMiddleEmpty) {
  TRectangle parts[GUI::kSkinPartCount];
  GUI::SkinBorders borders;
  GUI::ApplySkinFrame(kFixture, 10, 10, 32, 32, parts, borders);
  GUI::LayoutSkinParts(Vector2D(0, 0), 10, 10, borders, parts);
  // The middle size would be 10 - 16 = -6 and is held at 0. Corners keep their full 8 units, so
  // the right column starts at 10 - 8 = 2 and overlaps the left one.
  const PartExpectation expected[9] = {
      {0, 2, 8, 8}, {8, 2, 0, 8}, {2, 2, 8, 8},  // the corners overlap
      {0, 8, 8, 0}, {8, 8, 0, 0}, {2, 8, 8, 0},
      {0, 0, 8, 8}, {8, 0, 0, 8}, {2, 0, 8, 8},
  };
  ExpectParts(parts, expected);
  // Parts with no width or height must count as invalid, which lets drawing skip them.
  for (unsigned k : {1u, 3u, 4u, 5u, 7u}) EXPECT_FALSE(parts[k].IsValid()) << k;
}

TEST(GuiSkinLayout, FrameOffsetAndDegenerateTextureSizes) {
  // Second frame of a 75 x 125 strip of five 75 x 25 buttons.
  const SkinRecord second{0, 25, 75, 25, 4, 71, 4, 21};
  TRectangle parts[GUI::kSkinPartCount];
  GUI::SkinBorders borders;
  GUI::ApplySkinFrame(second, 75, 25, 75, 125, parts, borders);
  EXPECT_FLOAT_EQ(parts[6].GetTexCoord(0).y, 25.0f / 125.0f);
  EXPECT_FLOAT_EQ(parts[0].GetTexCoord(3).y, 50.0f / 125.0f);
  EXPECT_FLOAT_EQ(parts[2].GetTexCoord(2).x, 1.0f);
  // A texture that reports no size is taken as 1 x 1: finite coordinates.
  GUI::ApplySkinFrame(kFixture, 100, 40, 0, 0, parts, borders);
  for (const TRectangle& part : parts)
    for (unsigned k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(part.GetTexCoord(k).x));
  // Inner lines outside the frame never make negative sizes.
  GUI::ApplySkinFrame(SkinRecord{0, 0, 32, 32, 40, -10, 50, -5}, 20, 20, 32, 32, parts, borders);
  // No layout call comes between, so these limits hold for the sizes that ApplySkinFrame itself
  // sets: from 0 up to the 20 x 20 it was given.
  for (const TRectangle& part : parts) {
    EXPECT_GE(part.width, 0.0f);
    EXPECT_GE(part.height, 0.0f);
    EXPECT_LE(part.width, 20.0f);
    EXPECT_LE(part.height, 20.0f);
  }
}

}  // namespace

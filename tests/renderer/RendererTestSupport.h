#pragma once
// The shared GL fixture under the renderer tests' names, and picture
// fixtures written by the tests themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/GlTestSupport.h"

namespace RendererTest {

constexpr int kWidth = HalvexTest::kGlWidth;
constexpr int kHeight = HalvexTest::kGlHeight;

using GlFixture = HalvexTest::GlFixture;

// A unique path in the temporary folder, removed by the caller.
std::string TempPath(const std::string& name);
// Writes a picture (rows top first, RGBA) as PNG, BMP or JPEG by extension.
void WritePicture(const std::string& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint8_t>& rgbaTopFirst);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> RawPicture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t pitch, const std::vector<std::uint8_t>& pixels);

}  // namespace RendererTest

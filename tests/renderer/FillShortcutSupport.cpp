#include "tests/renderer/FillShortcutSupport.h"

#include <cstdio>

#include "tests/renderer/GlQueryCountSupport.h"

namespace FillShortcutSupport {

// The quad at (x, y), turned, its sides kSide texels times the scales.
Math::Matrix4x4 Place(float x, float y, float turn, float scaleX, float scaleY) {
  return Math::TranslationMatrix(x, y, 0) * Math::RotationMatrixZ(turn) *
         Math::ScaleMatrix(kSide * scaleX, kSide * scaleY, 1.0f);
}

std::size_t BytesThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
  return count;
}

// Overlapping, turned and shrunk: blending and tests show wherever a
// shortcut differs.
std::vector<Math::Matrix4x4> OverlappingPlaces() {
  return {Place(30.3f, 40.6f, 0, 2.5f, 1.0f), Place(40, 45, 33, 0.7f, 1.7f), Place(64, 20, 0, 3, 0.5f)};
}

AlphaBlendingState Blending(bool on) {
  AlphaBlendingState blending;
  blending.enabled = on;
  return blending;
}

// A kSide x kSide picture of random colours, each texel's alpha what alpha
// makes of its index and a random value.
Core::SmartPtr<ITexture> RandomPicture(const char* name, std::uint32_t seed,
                                       const std::function<std::uint8_t(std::size_t, std::uint32_t)>& alpha) {
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = i % 4 == 3 ? alpha(i / 4, seed) : static_cast<std::uint8_t>(seed >> 24);
  }
  const std::string path = RendererTest::TempPath(name);
  RendererTest::WritePicture(path, kSide, kSide, pixels);
  Core::SmartPtr<ITexture> texture = GetTexture(Core::ToCoreString(path), true);
  std::remove(path.c_str());
  return texture;
}

// Draws twice, the shortcut off and then on: the same bytes, no state
// asked of OpenGL, and the shortcut taken the expected number of times.
void ExpectSameBytesWithShortcut(OGLRenderer* gl, Shortcut shortcut, std::uint64_t expected,
                                 const std::function<std::vector<std::uint8_t>()>& draw) {
  gl->SetShortcut(shortcut, false);
  const std::vector<std::uint8_t> plain = draw();
  gl->SetShortcut(shortcut, true);
  const std::uint64_t before = gl->GetShortcutCount(shortcut);
  const std::uint64_t queriesBefore = RendererTest::GlStateQueries();
  const std::vector<std::uint8_t> taken = draw();
  EXPECT_EQ(RendererTest::GlStateQueries() - queriesBefore, 0u);
  EXPECT_EQ(gl->GetShortcutCount(shortcut) - before, expected);
  EXPECT_EQ(BytesThatDiffer(plain, taken), 0u);
}

}  // namespace FillShortcutSupport

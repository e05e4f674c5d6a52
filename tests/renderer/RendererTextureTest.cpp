/*
 * Follows pictures from file to OpenGL: the sizes chosen for their levels, the scaled and
 * recoloured pixels uploaded, and the registry and kept levels that spare repeated work. The first
 * two tests are plain arithmetic; the others need the GL context of the fixture and mostly ask
 * GetTexture for a file they have just written, then read back what OpenGL holds. The registry
 * shares a live texture by name, so a test must drop its pointers before new limits or new file
 * contents can show. Texture limits are overridden to reach both the power-of-two and the
 * free-size road on one machine.
 */
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "pal/PAL_GLContext.h"
#include "renderer/opengl/Internal_TextureOGL.h"
#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_PictureLevels.h"
#include "tests/renderer/RendererTestSupport.h"

namespace {

using namespace Renderer;
using RendererTest::TempPath;

TEST(RendererPowerOfTwo, RoundingFollowsTheTieAndCapRules) {
  struct Case {
    std::uint32_t value, next, previous, nearest;
  };
  // Next is strictly above and previous strictly below, so 4 gives 8 and 2, though previous never
  // drops under 1. A tie goes up: 6 lies two from both 4 and 8 and becomes 8, while 5 becomes 4.
  // Past the top bit there is no higher power in 32 bits, so next stays at 0x80000000.
  const Case cases[] = {
      {0, 1, 1, 1},       {1, 2, 1, 1},        {3, 4, 2, 4},         {4, 8, 2, 4},
      {5, 8, 4, 4},       {6, 8, 4, 8},        {7, 8, 4, 8},         {12, 16, 8, 16},
      {100, 128, 64, 128}, {37, 64, 32, 32},   {96, 128, 64, 128},   {48, 64, 32, 64},
      {0x80000001u, 0x80000000u, 0x80000000u, 0x80000000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextPowerOfTwo(c.value), c.next) << c.value;
    EXPECT_EQ(PreviousPowerOfTwo(c.value), c.previous) << c.value;
    EXPECT_EQ(NearestPowerOfTwo(c.value), c.nearest) << c.value;
  }
  // Zero is no power of two, even though the rounding above turns it into 1.
  EXPECT_FALSE(IsPowerOfTwo(0));
  EXPECT_TRUE(IsPowerOfTwo(1u << 31));
  EXPECT_FALSE(IsPowerOfTwo(6));
}

TEST(RendererLevelSizes, LevelChainsFollowTheLimits) {
  using Sizes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // Each side halves by itself, rounding down, and stops at 1 until the other side gets there too.
  EXPECT_EQ(ComputeLevelSizes(256, 64, true, true, 4096),
            (Sizes{{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}));
  // Without free sizes each side goes to its nearest power, up or down: 300 is 44 from 256, and
  // 200 is 56 from 256 but 72 from 128.
  EXPECT_EQ(ComputeLevelSizes(300, 200, false, false, 4096), (Sizes{{256, 256}}));
  EXPECT_EQ(ComputeLevelSizes(100, 37, false, false, 4096), (Sizes{{128, 32}}));
  EXPECT_EQ(ComputeLevelSizes(96, 48, false, false, 4096), (Sizes{{128, 64}}));
  EXPECT_EQ(ComputeLevelSizes(100, 37, false, true, 4096), (Sizes{{100, 37}}));
  // With free sizes only the side over the limit changes; 37 stays as it is.
  EXPECT_EQ(ComputeLevelSizes(5000, 37, false, true, 4096), (Sizes{{4096, 37}}));
  EXPECT_EQ(ComputeLevelSizes(3, 5, true, true, 4096), (Sizes{{3, 5}, {1, 2}, {1, 1}}));
}

class RendererTextures : public RendererTest::GlFixture {
protected:
  void TearDown() override {
    // Removing a path that a test has already removed just returns false, so tests may delete
    // their own files early.
    for (const auto& path : cleanup_) std::filesystem::remove(path);
    GlFixture::TearDown();
  }
  std::string Png(const std::string& name, std::uint32_t w, std::uint32_t h) {
    const std::string path = TempPath(name);
    RendererTest::WritePicture(path, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200));
    cleanup_.push_back(path);
    return path;
  }
  // Asks OpenGL for the stored size, which can differ from the picture's size that GetWidth gives.
  // The texture stays bound afterwards.
  static GLint LevelWidth(ITexture& texture, GLint level, GLenum what = GL_TEXTURE_WIDTH) {
    glBindTexture(GL_TEXTURE_2D, texture.GetTextureId());
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &value);
    return value;
  }
  std::vector<std::string> cleanup_;
};

TEST_F(RendererTextures, TheRegistrySharesByExactNameAndForgetsReleasedTextures) {
  const std::string path = Png("shared.png", 8, 8);
  const Core::String name = Core::ToCoreString(path);
  Core::SmartPtr<ITexture> first = GetTexture(name, false);
  Core::SmartPtr<ITexture> again = GetTexture(name, true);
  EXPECT_EQ(first.Get(), again.Get());
  EXPECT_FALSE(again->HasMipmaps());  // the first request holds
  EXPECT_EQ(GetTextureRegistrySize(), 1u);

  std::string upper = path;
  // Only the case of the extension differs, which is enough for a second registry entry.
  upper.replace(upper.size() - 4, 4, ".PNG");
  Core::SmartPtr<ITexture> other = GetTexture(Core::ToCoreString(upper), false);
  EXPECT_NE(other.Get(), first.Get());
  EXPECT_EQ(GetTextureRegistrySize(), 2u);
  // The upper-case name finds the file through the resolver only when the
  // system ignores case; either way it is a texture of its own.
  EXPECT_EQ(other->GetFileName(), Core::ToCoreString(upper));

  const ITexture* old = first.Get();
  // The second pointer still holds the shared texture, so the count stays; the entry goes with the
  // last pointer.
  first.Reset();
  EXPECT_EQ(GetTextureRegistrySize(), 2u);
  again.Reset();
  EXPECT_EQ(GetTextureRegistrySize(), 1u);
  // With the old entry gone this request makes a new texture, and its own wish for mipmaps counts
  // this time.
  Core::SmartPtr<ITexture> fresh = GetTexture(name, true);
  EXPECT_TRUE(fresh->HasMipmaps());
  (void)old;
  EXPECT_EQ(GetTextureRegistrySize(), 2u);
}

TEST_F(RendererTextures, PicturesUploadTheirLevelChainOrThePowerOfTwoSize) {
  const std::string path = Png("odd.png", 100, 37);
  Core::SmartPtr<ITexture> npot = GetTexture(Core::ToCoreString(path), false);
  EXPECT_EQ(npot->GetWidth(), 100u);
  EXPECT_EQ(LevelWidth(*npot, 0), 100);  // Mesa has non-power-of-two textures
  // While this pointer lives, the same name would return the texture uploaded under the old
  // limits.
  npot.Reset();

  SetTextureLimitsOverride(TextureLimits{false, 4096});
  Core::SmartPtr<ITexture> pot = GetTexture(Core::ToCoreString(path), false);
  EXPECT_EQ(pot->GetWidth(), 100u);
  EXPECT_EQ(pot->GetHeight(), 37u);
  // The picture still reports 100 x 37, but OpenGL holds the nearest powers: 100 goes up to 128
  // and 37 down to 32.
  EXPECT_EQ(LevelWidth(*pot, 0), 128);
  EXPECT_EQ(LevelWidth(*pot, 0, GL_TEXTURE_HEIGHT), 32);
  pot.Reset();

  SetTextureLimitsOverride(TextureLimits{true, 64});
  Core::SmartPtr<ITexture> mipmapped = GetTexture(Core::ToCoreString(path), true);
  auto* texture = dynamic_cast<TextureOGL*>(mipmapped.Get());
  ASSERT_NE(texture, nullptr);
  const auto& levels = texture->GetUploadedLevels();
  // The chain is 64x37, 32x18, 16x9, 8x4, 4x2, 2x1, 1x1: the width is cut to the limit first, then
  // both sides halve.
  ASSERT_EQ(levels.size(), 7u);  // 64x37 down to 1x1
  EXPECT_EQ(levels[0], (std::pair<std::uint32_t, std::uint32_t>{64, 37}));
  EXPECT_EQ(levels[6], (std::pair<std::uint32_t, std::uint32_t>{1, 1}));
  EXPECT_EQ(LevelWidth(*mipmapped, 1), 32);
  EXPECT_EQ(LevelWidth(*mipmapped, 1, GL_TEXTURE_HEIGHT), 18);
}

TEST_F(RendererTextures, EveryUploadedLevelIsThePictureScaledAndRecoloured) {
  // Sprite-like pixels (random colours, alpha mostly 0 or 255, some soft
  // edges): each level read back from GL must be ScalePicture then
  // ConvertPictureToSurface of the decoded picture, byte for byte, whether
  // level 0 keeps the picture's size or is scaled itself.
  constexpr std::uint32_t kWidth = 100, kHeight = 37;
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  // A fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::uint32_t seed = 99;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = static_cast<std::uint8_t>(seed >> 24);
    // Every fourth byte is alpha: values under 110 become 0, those from 110 to 219 become 255, and
    // the rest stay as soft edges.
    if (i % 4 == 3) pixels[i] = pixels[i] < 110 ? 0 : pixels[i] < 220 ? 255 : pixels[i];
  }
  const std::string path = TempPath("levels.png");
  RendererTest::WritePicture(path, kWidth, kHeight, pixels);
  cleanup_.push_back(path);
  RgbaImage picture;
  ASSERT_TRUE(DecodePicture(path, picture));

  // Level 0 comes out as 100x37, 64x37 and 128x32 in turn. The texture dies at the end of each
  // round, so the next one is uploaded under its own limits.
  for (const auto limits : {TextureLimits{true, 4096}, TextureLimits{true, 64}, TextureLimits{false, 4096}}) {
    SetTextureLimitsOverride(limits);
    Core::SmartPtr<ITexture> texture = GetTexture(Core::ToCoreString(path), true);
    const auto* ogl = dynamic_cast<TextureOGL*>(texture.Get());
    ASSERT_NE(ogl, nullptr);
    const auto sizes = ComputeLevelSizes(kWidth, kHeight, true, limits.nonPowerOfTwo, limits.maxSize);
    // Must hold before the read back below, whose buffers are sized from this list.
    ASSERT_EQ(ogl->GetUploadedLevels(), sizes);
    glBindTexture(GL_TEXTURE_2D, texture->GetTextureId());
    // Rows are packed without gaps whatever was set before; an alignment of 8 would pad a row one
    // texel wide and write past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (std::size_t level = 0; level < sizes.size(); ++level) {
      const auto [w, h] = sizes[level];
      Surface expected(0, 0, 0);
      ConvertPictureToSurface(ScalePicture(picture, w, h), expected);
      std::vector<std::uint8_t> uploaded(std::size_t{w} * h * 4);
      glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
      EXPECT_EQ(uploaded, std::vector<std::uint8_t>(expected.GetPixels(), expected.GetPixels() + uploaded.size()))
          << "level " << level << " (" << w << " x " << h << "), limit " << limits.maxSize;
    }
  }
}

// Every level of a texture as OpenGL holds it, level 0 first.
std::vector<std::vector<std::uint8_t>> ReadLevels(ITexture& texture) {
  // A texture of another kind gives an empty list, so callers check the number of levels before
  // they index it.
  const auto* ogl = dynamic_cast<TextureOGL*>(&texture);
  std::vector<std::vector<std::uint8_t>> levels;
  if (!ogl) return levels;
  glBindTexture(GL_TEXTURE_2D, texture.GetTextureId());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (std::size_t level = 0; level < ogl->GetUploadedLevels().size(); ++level) {
    const auto [w, h] = ogl->GetUploadedLevels()[level];
    levels.emplace_back(std::size_t{w} * h * 4);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, levels.back().data());
  }
  return levels;
}

TEST_F(RendererTextures, APictureLoadedAgainTakesItsKeptLevelsUntilTheFileChanges) {
  // Two pictures of the same size whose files differ in their pixels only.
  const std::string path = TempPath("kept.png");
  cleanup_.push_back(path);
  const auto pixels = [](std::uint8_t value) {
    std::vector<std::uint8_t> rgba(std::size_t{30} * 20 * 4, value);
    // A step of 32 bytes is eight pixels, so one pixel in eight is transparent.
    for (std::size_t i = 3; i < rgba.size(); i += 32) rgba[i] = 0;  // transparent pixels take their neighbours'
    return rgba;
  };
  RendererTest::WritePicture(path, 30, 20, pixels(60));
  const Core::String name = Core::ToCoreString(path);
  RgbaImage picture;
  ASSERT_TRUE(DecodePicture(path, picture));

  // The counts are running totals, so every check below compares against this starting point.
  const PictureLevelsCounts start = GetPictureLevelsCounts();
  std::vector<std::vector<std::uint8_t>> first;
  {
    // The texture is dropped at the end of this block. Otherwise the registry would hand it back
    // and the kept levels would never be asked for.
    Core::SmartPtr<ITexture> texture = GetTexture(name, true);
    first = ReadLevels(*texture);
  }
  Core::SmartPtr<ITexture> again = GetTexture(name, true);  // a new texture: the first one has gone
  EXPECT_EQ(GetPictureLevelsCounts().made, start.made + 1);
  EXPECT_EQ(GetPictureLevelsCounts().reused, start.reused + 1);
  // Kept packed: the picture's runs of like texels take less than its levels.
  const PictureLevelsCounts keptOne = GetPictureLevelsCounts();
  // The levels hold 600 + 150 + 35 + 6 + 1 = 792 texels, which is 3168 bytes unpacked.
  EXPECT_EQ(keptOne.keptLevelBytes - start.keptLevelBytes, (30 * 20 + 15 * 10 + 7 * 5 + 3 * 2 + 1) * 4u);
  EXPECT_LT(keptOne.keptBytes - start.keptBytes, keptOne.keptLevelBytes - start.keptLevelBytes);
  ASSERT_EQ(first.size(), 5u);  // 30 x 20, 15 x 10, 7 x 5, 3 x 2, 1 x 1
  EXPECT_EQ(ReadLevels(*again), first);
  const auto sizes = ComputeLevelSizes(30, 20, true, true, GetTextureLimits().maxSize);
  for (std::size_t level = 0; level < first.size(); ++level) {
    Surface expected(0, 0, 0);
    ConvertPictureToSurface(ScalePicture(picture, sizes[level].first, sizes[level].second), expected);
    EXPECT_EQ(first[level], std::vector<std::uint8_t>(expected.GetPixels(), expected.GetPixels() + first[level].size()))
        << "level " << level;
  }
  again.Reset();

  // The file is written anew with other pixels and its old time: the next
  // texture shows the new pixels, decoded afresh.
  const auto time = std::filesystem::last_write_time(path);
  RendererTest::WritePicture(path, 30, 20, pixels(170));
  // With the old time put back, a check of the file's time alone would wrongly take the kept
  // levels.
  std::filesystem::last_write_time(path, time);
  Core::SmartPtr<ITexture> changed = GetTexture(name, true);
  EXPECT_EQ(GetPictureLevelsCounts().made, start.made + 2);
  const auto levels = ReadLevels(*changed);
  ASSERT_EQ(levels.size(), first.size());
  // Every colour byte in the file is 170, so this holds whichever row comes first and for the
  // transparent pixels too.
  EXPECT_EQ(levels[0][0], 170);
  EXPECT_NE(levels, first);

  // Other limits make a chain of their own; a texture without mipmaps
  // takes level 0 alone.
  changed.Reset();
  Core::SmartPtr<ITexture> plain = GetTexture(name, false);
  EXPECT_EQ(GetPictureLevelsCounts().made, start.made + 3);
  const auto plainLevels = ReadLevels(*plain);
  ASSERT_EQ(plainLevels.size(), 1u);
  EXPECT_EQ(plainLevels[0], levels[0]);

  // A file that is gone is gone, kept levels or not.
  plain.Reset();
  std::filesystem::remove(path);
  // The failed load may write to stderr; the text is caught and dropped to keep the test output
  // short.
  testing::internal::CaptureStderr();
  Core::SmartPtr<ITexture> missing = GetTexture(name, true);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(missing->GetWidth(), 256u);  // the default pattern
}

TEST_F(RendererTextures, RawFilesAndUnreadableNamesFallBackSafely) {
  // Once a raw picture's side is over the limit, both sides are rounded to
  // their nearest powers of two and limited.
  const std::string raw = TempPath("wide.raw");
  cleanup_.push_back(raw);
  // The pitch is 5000 * 4 = 20000 bytes, so the rows follow each other without padding.
  RendererTest::WriteBytes(raw, RendererTest::RawPicture(0, 5000, 37, 20000,
                                                         std::vector<std::uint8_t>(5000u * 37u * 4u, 9)));
  SetTextureLimitsOverride(TextureLimits{true, 4096});
  Core::SmartPtr<ITexture> wide = GetTexture(Core::ToCoreString(raw), false);
  EXPECT_EQ(wide->GetWidth(), 5000u);
  EXPECT_EQ(LevelWidth(*wide, 0), 4096);
  // 37 becomes 32 although free sizes are allowed, unlike the 4096 x 37 that ComputeLevelSizes
  // gives for the same sides.
  EXPECT_EQ(LevelWidth(*wide, 0, GL_TEXTURE_HEIGHT), 32);
  // Drops the override, so the textures below are made under the context's own limits.
  SetTextureLimitsOverride(std::nullopt);

  const std::string garbage = TempPath("broken.png");
  cleanup_.push_back(garbage);
  // Begins like a PNG and then breaks off into nonsense, so the file is found and opened but
  // cannot be decoded.
  RendererTest::WriteBytes(garbage, {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  for (const std::string& name : {std::string("/no/such/file.png"), std::string("missing.jpeg"), std::string(),
                                  garbage}) {
    Core::SmartPtr<ITexture> texture = GetTexture(Core::ToCoreString(name), true);
    EXPECT_EQ(texture->GetWidth(), 256u) << name;
    EXPECT_EQ(texture->GetHeight(), 256u) << name;
    // The fallback is a real uploaded texture and keeps the mipmaps asked for, so callers can draw
    // with it as usual.
    EXPECT_NE(texture->GetTextureId(), 0u);
    EXPECT_TRUE(texture->HasMipmaps());
  }
}

// A texture made while no GL context is current (the mipmap builder would
// crash there) is refused with one line and uploads nothing; once a context
// is current again, asking for it uploads it as usual. Both the picture
// road and the default pattern of a missing file.
TEST_F(RendererTextures, ATextureMadeWithoutAContextWaitsForOne) {
  // Window and context are noted before the release, since SDL has no current ones to report after
  // it and both are needed to go back.
  SDL_Window* const window = SDL_GL_GetCurrentWindow();
  SDL_GLContext const context = SDL_GL_GetCurrentContext();
  ASSERT_NE(context, nullptr);
  const std::string picture = Png("later.png", 8, 4);
  for (const std::string& name : {picture, std::string("/no/such/font.png")}) {
    ASSERT_TRUE(PAL::ReleaseCurrentGLContext());
    testing::internal::CaptureStderr();
    // Made directly, past the registry, so each round tests the constructor itself. Only its
    // output is captured, which is why exactly one line can be expected.
    Core::SmartPtr<TextureOGL> texture = HVX_NEW TextureOGL(Core::ToCoreString(name), true);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(texture->IsUploadPending()) << name;
    // Asking for the name without a context gives 0 and leaves the upload waiting.
    EXPECT_EQ(texture->GetTextureId(), 0u) << name;
    EXPECT_TRUE(texture->GetUploadedLevels().empty()) << name;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("without a current GL context"), std::string::npos) << said;

    ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0);
    testing::internal::CaptureStderr();
    // This call does the upload that was put off, so it has to come after the context is current
    // and before the sizes are read.
    EXPECT_NE(texture->GetTextureId(), 0u) << name;
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(texture->IsUploadPending()) << name;
    EXPECT_EQ(texture->GetWidth(), name == picture ? 8u : 256u) << name;
    EXPECT_EQ(LevelWidth(*texture, 0), name == picture ? 8 : 256) << name;
  }
}

TEST_F(RendererTextures, ReloadMakesANewNameAndDeleteFreesIt) {
  Core::SmartPtr<ITexture> texture = GetTexture(Core::ToCoreString(Png("reload.png", 4, 4)), false);
  const std::uint32_t before = texture->GetTextureId();
  // OpenGL counts a name as a texture only once it has been bound, so this shows more than a
  // reserved number.
  EXPECT_TRUE(glIsTexture(before));
  texture->Reload();
  // The old name is still in use at this point, so OpenGL cannot hand out the same number again.
  EXPECT_NE(texture->GetTextureId(), before);
  const GLuint old = before;
  glDeleteTextures(1, &old);  // Reload leaves the old name to its owner
  texture->DeleteTexture();
  // Deleting is final for this call: unlike a waiting upload, asking for the name does not make
  // the texture again.
  EXPECT_EQ(texture->GetTextureId(), 0u);
}

}  // namespace

// Pictures as hostile input: sizes are read from the header and checked
// before any decoder runs, and each name's extension decides the decoder.
#include <SDL.h>
#include <SDL_image.h>

#include <sys/resource.h>

#include <filesystem>

#include "pal/PAL_Picture.h"
#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/opengl/Internal_TextureOGL.h"
#include "tests/renderer/PictureBytesSupport.h"
#include "tests/renderer/RendererTestSupport.h"

namespace {

using namespace Renderer;
using PAL::PictureError;
using PAL::PictureFormat;
using RendererTest::Bytes;
using RendererTest::TempPath;

// A picture file in the temporary folder for the length of a test.
class TempFile {
public:
  // Writes the bytes at once, so the path can be loaded as soon as the object exists. The
  // extension in the name matters: it picks the decoder that the loaders under test will use.
  TempFile(const std::string& name, const Bytes& bytes) : path_(TempPath(name)) {
    RendererTest::WriteBytes(path_, bytes);
  }
  // Removal waits for the end of the scope, so the file is there for each load a loop pass makes
  // and gone before the next pass. A file that is already missing is no error here: remove then
  // just returns false.
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// Recognises the pattern by its size and one sample: the first byte of the pixel at x 5, y 3, at
// offset (3 * 256 + 5) * 4 = 3092, must be 3 ^ 5 = 6. The size has to be compared first, because
// the short circuit keeps that index inside the buffer of a smaller picture.
bool IsDefaultPattern(const Surface& surface) {
  return surface.GetWidth() == 256 && surface.GetHeight() == 256 && surface.GetPixels()[(3 * 256 + 5) * 4] == (3 ^ 5);
}

TEST(RendererPictureHeaders, SizesComeFromTheHeaderOfTheNamedFormatOnly) {
  Bytes cutPng = RendererTest::PngOfSize(4, 4);
  // A PNG has 8 signature bytes, then a 4-byte chunk length and a 4-byte type, so the width sits
  // at 16 to 19 and the height at 20 to 23. Twenty bytes keep the width and lose the height.
  cutPng.resize(20);
  Bytes notIhdr = RendererTest::PngOfSize(4, 4);
  // Offset 12 is the first letter of the first chunk's type, after the signature and the length.
  // The signature stays whole, which makes the result Damaged and not WrongContent.
  notIhdr[12] = 'X';
  Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
  Bytes cutJpeg = RendererTest::JpegOfSize(4, 4);
  cutJpeg.resize(30);
  Bytes coreBmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 3, 0, 4, 0};

  struct Case {
    const char* what;
    PictureFormat format;
    Bytes bytes;
    PictureError error;
    // Left at 0 by the failing cases; the loop reads them only where the expected error is None.
    std::uint32_t width = 0, height = 0;
  };
  // WrongContent is for bytes that do not start as the named format, including no bytes at all;
  // Damaged is for the right format with a header that gives no usable size. A negative BMP height
  // only means the rows are stored top first, so -5 is reported as 5, while a negative width is
  // damage. The 16384 x 16384 PNG passes here: the header reader reports sizes and leaves the
  // picture limits to DecodePicture.
  const Case cases[] = {
      {"png", PictureFormat::Png, RendererTest::PngOfSize(16384, 16384), PictureError::None, 16384, 16384},
      {"baseline jpeg after other segments", PictureFormat::Jpeg, RendererTest::JpegOfSize(300, 200),
       PictureError::None, 300, 200},
      {"progressive jpeg", PictureFormat::Jpeg, RendererTest::JpegOfSize(7, 9, 0xC2), PictureError::None, 7, 9},
      {"bmp stored top first", PictureFormat::Bmp, RendererTest::BmpOfSize(7, -5), PictureError::None, 7, 5},
      {"bmp with the old 12-byte header", PictureFormat::Bmp, coreBmp, PictureError::None, 3, 4},
      {"png under the jpeg decoder", PictureFormat::Jpeg, RendererTest::PngOfSize(4, 4), PictureError::WrongContent},
      {"gif under the png decoder", PictureFormat::Png, RendererTest::GifPicture(), PictureError::WrongContent},
      {"jpeg under the bmp decoder", PictureFormat::Bmp, RendererTest::JpegOfSize(4, 4), PictureError::WrongContent},
      {"no bytes", PictureFormat::Png, {}, PictureError::WrongContent},
      {"png cut inside its header", PictureFormat::Png, cutPng, PictureError::Damaged},
      {"png whose first chunk is not IHDR", PictureFormat::Png, notIhdr, PictureError::Damaged},
      {"png of width 0", PictureFormat::Png, RendererTest::PngOfSize(0, 4), PictureError::Damaged},
      {"png wider than the format allows", PictureFormat::Png, RendererTest::PngOfSize(0x80000000u, 1),
       PictureError::Damaged},
      {"jpeg whose scan comes before its frame", PictureFormat::Jpeg, scanFirst, PictureError::Damaged},
      {"jpeg cut before its frame", PictureFormat::Jpeg, cutJpeg, PictureError::Damaged},
      {"jpeg frame of height 0", PictureFormat::Jpeg, RendererTest::JpegOfSize(4, 0), PictureError::Damaged},
      {"bmp of width 0", PictureFormat::Bmp, RendererTest::BmpOfSize(0, 4), PictureError::Damaged},
      {"bmp of negative width", PictureFormat::Bmp, RendererTest::BmpOfSize(-4, 4), PictureError::Damaged},
  };
  for (const Case& c : cases) {
    PAL::PictureHeader header;
    EXPECT_EQ(PAL::ReadPictureHeader(c.bytes.data(), c.bytes.size(), c.format, header), c.error) << c.what;
    if (c.error == PictureError::None) {
      EXPECT_EQ(header.width, c.width) << c.what;
      EXPECT_EQ(header.height, c.height) << c.what;
    }
  }
}

// Sends each file down both paths, DecodePicture with its error code and Surface with its fallback
// pattern and error line.
TEST(RendererPictureGuard, PicturesOverTheLimitsAreRefusedWithoutDecoding) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The last case has a height whose magnitude, 2147483648, does not fit in a signed 32-bit
  // integer. It must still come out as TooLarge, so the sign has to be dropped without
  // overflowing.
  const Case cases[] = {
      {"bomb.png", RendererTest::PngOfSize(16384, 16384)},         // 1 GiB of pixels in a few bytes
      {"huge.png", RendererTest::PngOfSize(30000, 30000)},         // over the side limit
      {"long.png", RendererTest::PngOfSize(16385, 1)},             // one pixel over the side limit
      {"budget.png", RendererTest::PngOfSize(16384, 4097)},        // sides fit, pixels do not
      {"bomb.jpg", RendererTest::JpegOfSize(65535, 65535)},
      {"bomb.bmp", RendererTest::BmpOfSize(16384, -16384)},
      {"rows.bmp", RendererTest::BmpOfSize(1, INT32_MIN)},
  };
  for (const Case& c : cases) {
    const TempFile file(c.name, c.bytes);
    // Read before both loads, so the comparison at the end of the pass covers the two together.
    const std::uint64_t runs = PAL::GetPictureDecoderRuns();
    RgbaImage picture;
    PictureError error = PictureError::None;
    EXPECT_FALSE(DecodePicture(file.path(), picture, &error)) << c.name;
    EXPECT_EQ(error, PictureError::TooLarge) << c.name;

    // Surface has no error result to ask for, so its message is taken from stderr. The capture
    // must be closed by GetCapturedStderr before another one starts.
    testing::internal::CaptureStderr();
    Surface surface(file.path());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsDefaultPattern(surface)) << c.name;
    EXPECT_NE(errors.find(file.path()), std::string::npos) << errors;
    EXPECT_NE(errors.find("size limit"), std::string::npos) << errors;
    EXPECT_EQ(PAL::GetPictureDecoderRuns(), runs) << c.name << ": a decoder ran";
  }

  // At the side limit a picture is decoded.
  const std::string path = TempPath("edge.png");
  // One row of the greatest width, four bytes of 77 per pixel. PNG is lossless, so the first byte
  // must come back as exactly 77.
  RendererTest::WritePicture(path, kMaxPictureSide, 1, Bytes(kMaxPictureSide * 4, 77));
  const std::uint64_t runs = PAL::GetPictureDecoderRuns();
  Surface edge(path);
  std::filesystem::remove(path);
  // Exactly one more run also proves that the counter moves when a decoder works, which gives the
  // unchanged counts above their meaning.
  EXPECT_EQ(PAL::GetPictureDecoderRuns(), runs + 1);
  EXPECT_EQ(edge.GetWidth(), kMaxPictureSide);
  EXPECT_EQ(edge.GetPixels()[0], 77);
}

TEST(RendererPictureGuard, ContentOfAnotherKindThanItsNameIsRefused) {
  const std::string pngPath = TempPath("real.png");
  const std::string bmpPath = TempPath("real.bmp");
  const std::string jpgPath = TempPath("real.jpg");
  RendererTest::WritePicture(pngPath, 4, 4, Bytes(4 * 4 * 4, 90));
  RendererTest::WritePicture(bmpPath, 4, 4, Bytes(4 * 4 * 4, 90));
  RendererTest::WritePicture(jpgPath, 8, 8, Bytes(8 * 8 * 4, 90));
  // The encoded bytes are kept in memory and the files removed, so that the cases below can write
  // them again under another format's extension.
  const Bytes png = RendererTest::ReadFileBytes(pngPath);
  const Bytes bmp = RendererTest::ReadFileBytes(bmpPath);
  const Bytes jpg = RendererTest::ReadFileBytes(jpgPath);
  for (const auto& path : {pngPath, bmpPath, jpgPath}) std::filesystem::remove(path);

  struct Case {
    const char* name;
    Bytes bytes;
    const char* expected;  // in the error line
  };
  const Case cases[] = {
      {"gif.png", RendererTest::GifPicture(), "not a PNG"},   {"pcx.png", RendererTest::PcxPicture(), "not a PNG"},
      {"svg.png", RendererTest::SvgPicture(), "not a PNG"},   {"pnm.jpg", RendererTest::PnmPicture(), "not a JPEG"},
      {"tiff.jpg", RendererTest::TiffPicture(), "not a JPEG"}, {"xpm.bmp", RendererTest::XpmPicture(), "not a BMP"},
      {"png.jpg", png, "not a JPEG"},                          {"bmp.png", bmp, "not a PNG"},
      {"jpg.bmp", jpg, "not a BMP"},
  };
  for (const Case& c : cases) {
    const TempFile file(c.name, c.bytes);
    // The fixture is a picture that a decoder guessing from the content
    // would take.
    SDL_Surface* guessed = IMG_Load(file.path().c_str());
    // If the fixture could not be decoded at all, a refusal below would prove nothing about the
    // mismatch between name and content.
    ASSERT_NE(guessed, nullptr) << c.name << ": " << IMG_GetError();
    SDL_FreeSurface(guessed);

    // Taken after IMG_Load and compared before DecodePictureMemory, so the count covers the
    // Surface load alone.
    const std::uint64_t runs = PAL::GetPictureDecoderRuns();
    testing::internal::CaptureStderr();
    Surface surface(file.path());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsDefaultPattern(surface)) << c.name;
    EXPECT_NE(errors.find(c.expected), std::string::npos) << c.name << ": " << errors;
    EXPECT_EQ(PAL::GetPictureDecoderRuns(), runs) << c.name;

    RgbaImage picture;
    PictureError error = PictureError::None;
    // The format comes from the name alone, as the bytes are not passed. It must hold a value
    // before it is dereferenced for the in-memory path, which has no file name to go by.
    const auto format = GetPictureFormat(c.name);
    ASSERT_TRUE(format.has_value());
    EXPECT_FALSE(DecodePictureMemory(*format, c.bytes.data(), c.bytes.size(), picture, &error)) << c.name;
    EXPECT_EQ(error, PictureError::WrongContent) << c.name;
  }
}

// On Linux ru_maxrss is in kilobytes and is the highest value the process has reached. It does not
// fall when memory is freed, so the difference of two readings is the growth past the earlier
// peak.
long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// At four bytes a pixel, 16384 x 16384 is 1 GiB, while the file carries only a few bytes of data.
// A buffer of that size, once filled, would push the peak far beyond the 64 * 1024 kilobytes
// allowed below.
TEST(RendererPictureGuard, AShortRawFileClaimingAGigabyteIsRefusedBeforeItsBufferExists) {
  const TempFile file("claims_a_gigabyte.raw", RendererTest::RawPicture(0, 16384, 16384, 65536, {1, 2, 3, 4}));
  const long before = PeakResidentKilobytes();
  testing::internal::CaptureStderr();
  Surface surface(file.path());
  // The text is not needed, but the call ends the capture and gives stderr back.
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(IsDefaultPattern(surface));
  EXPECT_LT(PeakResidentKilobytes() - before, 64 * 1024) << "the peak grew by more than 64 MiB";
}

class RendererPictureTextures : public RendererTest::GlFixture {};

TEST_F(RendererPictureTextures, ARefusedOrDamagedPictureShowsThePatternAfterOneDecoderRunAtMost) {
  Bytes damaged = RendererTest::PngOfSize(64, 64);  // a sound header, data far too short
  struct Case {
    const char* name;
    Bytes bytes;
    // The exact number of runs expected: 0 when the header check already refuses the file, 1 when
    // the header passes and the decoder itself fails on the data.
    std::uint64_t decoderRuns;
  };
  const Case cases[] = {
      {"texture_bomb.png", RendererTest::PngOfSize(16384, 16384), 0},
      {"texture_gif.png", RendererTest::GifPicture(), 0},
      {"texture_damaged.png", damaged, 1},
  };
  for (const Case& c : cases) {
    const TempFile file(c.name, c.bytes);
    const std::uint64_t runs = PAL::GetPictureDecoderRuns();
    testing::internal::CaptureStderr();
    // A failed load still has to return a texture object, since the checks below use it without a
    // null test.
    Core::SmartPtr<ITexture> texture = GetTexture(Core::ToCoreString(file.path()), true);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture->GetWidth(), 256u) << c.name;
    EXPECT_EQ(texture->GetHeight(), 256u) << c.name;
    EXPECT_NE(texture->GetTextureId(), 0u) << c.name;
    // Equality, not an upper bound: a second attempt at the damaged file would make this runs + 2
    // and fail.
    EXPECT_EQ(PAL::GetPictureDecoderRuns(), runs + c.decoderRuns) << c.name;
    EXPECT_NE(errors.find("default pattern"), std::string::npos) << c.name << ": " << errors;
  }
}

}  // namespace

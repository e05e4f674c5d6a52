// The screenshot tool: the back buffer's rows turned top first, the scaling
// for the README, and the real game's pictures of the menu and of each
// world's first stage, with the files the tool writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/brenlow_FindObject.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Text.h"
#include "tools/screenshot/Tools_Screenshot.h"

namespace {

using Tools::Image;
using Tools::Rgba;

bool Same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// ---- Rows ---------------------------------------------------------------------------------

// GL hands rows bottom first, each padded to 4 bytes; widths 1 to 5 cover
// every padding. The padding holds junk that must not leak into a pixel.
TEST(ScreenshotRows, BottomFirstPaddedRowsComeOutTopFirstAndOpaque) {
  for (std::uint32_t width : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("width " + std::to_string(width));
    constexpr std::uint32_t kHeight = 3;
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> rgb(stride * kHeight, 0xEE);
    for (std::uint32_t row = 0; row < kHeight; ++row) {
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = &rgb[row * stride + x * 3];
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(row);  // 0 is the bottom row
        p[2] = 7;
      }
    }
    const Image image = Tools::FromBottomUpRgb(rgb.data(), width, kHeight);
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const Rgba expected{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(kHeight - 1 - y), 7, 255};
        EXPECT_TRUE(Same(image.At(x, y), expected)) << "at " << x << "," << y;
      }
    }
  }
}

// ---- Scaling ------------------------------------------------------------------------------

double Brightness(const Image& image) {
  double sum = 0;
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    for (std::uint32_t x = 0; x < image.Width(); ++x) sum += image.At(x, y).r;
  }
  return sum;
}

TEST(ScreenshotScale, EachPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    const char* what;
    std::uint32_t fromW, fromH, toW, toH;
  };
  // 1024 x 768 to 640 x 480 is a ratio of 1.6: source pixels cut between
  // two output pixels. Equal and larger sizes leave the picture as it is.
  const Case cases[] = {
      {"halved", 8, 6, 4, 3},
      {"ratio 1.6", 16, 12, 10, 7},
      {"one pixel", 5, 3, 1, 1},
      {"same size", 6, 4, 6, 4},
      {"larger asked", 4, 4, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A flat colour stays that colour exactly: the weights add up to one.
    const Image flat(c.fromW, c.fromH, Rgba{40, 120, 200, 255});
    const Image flatOut = Tools::ScaleDown(flat, c.toW, c.toH);
    ASSERT_EQ(flatOut.Width(), std::min(c.fromW, c.toW));
    ASSERT_EQ(flatOut.Height(), std::min(c.fromH, c.toH));
    for (std::uint32_t y = 0; y < flatOut.Height(); ++y) {
      for (std::uint32_t x = 0; x < flatOut.Width(); ++x) {
        ASSERT_TRUE(Same(flatOut.At(x, y), Rgba{40, 120, 200, 255})) << x << "," << y;
      }
    }
    // A one-pixel white column keeps its share of the light (to rounding):
    // a thin text stroke fades, it does not vanish or grow.
    Image line(c.fromW, c.fromH, Rgba{0, 0, 0, 255});
    for (std::uint32_t y = 0; y < c.fromH; ++y) line.Set(c.fromW / 2, y, Rgba{255, 255, 255, 255});
    const Image lineOut = Tools::ScaleDown(line, c.toW, c.toH);
    const double area = static_cast<double>(c.fromW) * c.fromH / (lineOut.Width() * lineOut.Height());
    EXPECT_NEAR(Brightness(lineOut) * area, Brightness(line), 0.5 * area * lineOut.Width() * lineOut.Height());
    EXPECT_GT(Brightness(lineOut), 0.0);
  }
}

TEST(ScreenshotScale, HalvingAveragesEachTwoByTwoBlock) {
  Image image(4, 2, Rgba{0, 0, 0, 255});
  image.Set(0, 0, Rgba{200, 0, 0, 255});
  image.Set(1, 1, Rgba{100, 0, 0, 255});
  image.Set(3, 0, Rgba{0, 0, 255, 255});
  const Image out = Tools::ScaleDown(image, 2, 1);
  EXPECT_TRUE(Same(out.At(0, 0), Rgba{75, 0, 0, 255}));
  EXPECT_TRUE(Same(out.At(1, 0), Rgba{0, 0, 64, 255}));
}

// ---- The game's pictures ----------------------------------------------------------------

std::size_t Colours(const Image& image) {
  std::set<std::uint32_t> seen;
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    for (std::uint32_t x = 0; x < image.Width(); ++x) {
      const Rgba c = image.At(x, y);
      seen.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
    }
  }
  return seen.size();
}

std::size_t PixelsThatDiffer(const Image& a, const Image& b) {
  std::size_t count = 0;
  for (std::uint32_t y = 0; y < a.Height(); ++y) {
    for (std::uint32_t x = 0; x < a.Width(); ++x) count += !Same(a.At(x, y), b.At(x, y));
  }
  return count;
}

class ScreenshotSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(ScreenshotSessionTest, EveryShotIsAFullWindowOfManyColoursAndItsOwnPicture) {
  Tools::ScreenshotSession session;
  ASSERT_TRUE(session.Ready()) << session.Error();
  std::vector<Image> pictures;
  for (const Tools::Shot& shot : Tools::kShots) {
    SCOPED_TRACE(shot.file);
    const Image picture = session.Take(shot.level);
    ASSERT_EQ(picture.Width(), 1024u) << session.Error();
    ASSERT_EQ(picture.Height(), 768u);
    EXPECT_EQ(session.Game()->GetCurrentLevelIndex(), shot.level);
    // Placeholder art and anti-aliased text: hundreds of colours. A blank
    // or a flat-shaded frame has a handful.
    EXPECT_GT(Colours(picture), 200u);
    for (const Image& earlier : pictures) EXPECT_GT(PixelsThatDiffer(picture, earlier), 1024u * 768u / 10);
    pictures.push_back(picture);
  }
}

TEST_F(ScreenshotSessionTest, TheMenuShotShowsItsItemTexts) {
  Tools::ScreenshotSession session;
  ASSERT_TRUE(session.Ready()) << session.Error();
  const Image shown = session.Take(0);
  ASSERT_EQ(shown.Width(), 1024u) << session.Error();
  // The menu stands still: one more frame draws the same picture, so what
  // changes below is the texts alone.
  EXPECT_EQ(PixelsThatDiffer(shown, session.Run()), 0u);
  for (const char* name : Brenlow::kMenuItemTexts) {
    Halvex::Text* text = Brenlow::FindObject<Halvex::Text>(name);
    ASSERT_NE(text, nullptr) << name;
    text->SetVisible(false);
  }
  const Image hidden = session.Run();
  // Where the texts were: light strokes on the dark backdrop, inside the
  // block the menu lays them out in (left edges 50 px left of the middle,
  // lines from 20 px above the middle to 220 px below it).
  std::size_t inked = 0;
  std::uint32_t left = 1024, right = 0, top = 768, bottom = 0;
  for (std::uint32_t y = 0; y < 768; ++y) {
    for (std::uint32_t x = 0; x < 1024; ++x) {
      const Rgba a = shown.At(x, y);
      const Rgba b = hidden.At(x, y);
      if (Same(a, b)) continue;
      ++inked;
      EXPECT_GT(a.r + a.g + a.b, b.r + b.g + b.b) << "at " << x << "," << y;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // "Play", "Levels", "Options", "Credits", "Exit": 28 letters of 16-px
  // cells, each some tens of pixels of ink.
  EXPECT_GT(inked, 28u * 20u);
  EXPECT_GE(left, 512u - 50u - 4u);
  EXPECT_LE(right, 512u - 50u + 8u * 11u);
  EXPECT_GE(top, 384u - 20u - 16u);
  EXPECT_LE(bottom, 384u + 220u + 16u);
}

// ---- The tool's files -----------------------------------------------------------------------

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST_F(ScreenshotSessionTest, WritesEveryShotAsAPngOfTheAskedSizeIntoAFolderItMakes) {
  char pattern[] = "/tmp/brenlow_shots_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  const std::filesystem::path folder = root / "docs" / "screenshots";
  std::vector<std::string> written;
  std::string error;
  const bool ok = Tools::WriteShots(folder.string(), 640, 480, written, error);
  EXPECT_TRUE(ok) << error;
  ASSERT_EQ(written.size(), std::size(Tools::kShots));
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(written[i]);
    EXPECT_EQ(std::filesystem::path(written[i]), folder / Tools::kShots[i].file);
    std::ifstream in(written[i], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(BigEndian(bytes, 16), 640u);
    EXPECT_EQ(BigEndian(bytes, 20), 480u);
  }
  std::filesystem::remove_all(root);
}

// A folder that cannot be made is reported before the game starts.
TEST(ScreenshotFiles, AFolderThatCannotBeMadeIsAnErrorAndWritesNothing) {
  char pattern[] = "/tmp/brenlow_shots_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  std::ofstream(root / "file") << "not a folder";
  std::vector<std::string> written{"stale"};
  std::string error;
  EXPECT_FALSE(Tools::WriteShots((root / "file" / "shots").string(), 640, 480, written, error));
  EXPECT_TRUE(written.empty());
  EXPECT_NE(error.find((root / "file" / "shots").string()), std::string::npos) << error;
  std::filesystem::remove_all(root);
}

}  // namespace

#include <gtest/gtest.h>

#include "pal/PAL_LogicalView.h"

namespace {

using PAL::ViewRect;

constexpr int kW = 1024;
constexpr int kH = 768;

struct FitCase {
  int drawableWidth;
  int drawableHeight;
  ViewRect view;
};

TEST(PalLogicalView, TheLogicalPictureFitsCentredWithItsAspectKept) {
  const FitCase cases[] = {
      {1024, 768, {0, 0, 1024, 768}},     // the game's own size: identity
      {1920, 1080, {240, 0, 1440, 1080}}, // wide: bars left and right
      {3840, 2160, {480, 0, 2880, 2160}},
      {1920, 1200, {160, 0, 1600, 1200}},
      {1366, 768, {171, 0, 1024, 768}},   // odd bar width: the extra pixel goes right
      {1280, 1024, {0, 32, 1280, 960}},   // tall: bars top and bottom
      {800, 600, {0, 0, 800, 600}},       // smaller, same aspect
      {2048, 1536, {0, 0, 2048, 1536}},
      {1023, 767, {0, 0, 1023, 767}},     // a rounding pixel off either way
      {1025, 769, {0, 0, 1025, 769}},
      {1001, 3, {498, 0, 4, 3}},          // a sliver
      {1, 1, {0, 0, 1, 1}},               // never narrower than a pixel
      {0, 0, {}},                         // minimised
      {-5, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawableWidth << "x" << c.drawableHeight);
    const ViewRect view = PAL::FitLogicalView(kW, kH, c.drawableWidth, c.drawableHeight);
    EXPECT_EQ(view.x, c.view.x);
    EXPECT_EQ(view.y, c.view.y);
    EXPECT_EQ(view.width, c.view.width);
    EXPECT_EQ(view.height, c.view.height);
    if (c.drawableWidth > 0 && c.drawableHeight > 0) {
      EXPECT_LE(view.x + view.width, c.drawableWidth);
      EXPECT_LE(view.y + view.height, c.drawableHeight);
    }
  }
  EXPECT_EQ(PAL::FitLogicalView(0, 768, 1920, 1080), ViewRect{});
}

TEST(PalLogicalView, LogicalRectanglesScaleByTheirEdges) {
  const ViewRect wide = PAL::FitLogicalView(kW, kH, 1920, 1080);
  EXPECT_EQ(PAL::LogicalToDrawable(wide, kW, kH, 0, 0, kW, kH), wide);
  // Two halves meet without a gap or an overlap.
  EXPECT_EQ(PAL::LogicalToDrawable(wide, kW, kH, 0, 0, 512, kH), (ViewRect{240, 0, 720, 1080}));
  EXPECT_EQ(PAL::LogicalToDrawable(wide, kW, kH, 512, 0, 512, kH), (ViewRect{960, 0, 720, 1080}));
  const ViewRect tall = PAL::FitLogicalView(kW, kH, 1280, 1024);
  EXPECT_EQ(PAL::LogicalToDrawable(tall, kW, kH, 100, 10, 3, 3), (ViewRect{125, 44, 3, 4}));
  // The identity only moves by the view's corner.
  const ViewRect same{0, 0, kW, kH};
  EXPECT_EQ(PAL::LogicalToDrawable(same, kW, kH, 7, 9, 11, 13), (ViewRect{7, 9, 11, 13}));
}

struct PointerCase {
  int windowWidth;
  int windowHeight;
  int windowX;  // y from the top
  int windowY;
  int logicalX;  // y from the bottom
  int logicalY;
};

TEST(PalLogicalView, PointerPositionsMapBackToLogicalPixelsAndClampOverTheBars) {
  const PointerCase cases[] = {
      // The game's own size: client pixels, y turned over.
      {1024, 768, 0, 0, 0, 767},
      {1024, 768, 1023, 767, 1023, 0},
      {1024, 768, 5, 10, 5, 757},
      // 1920 x 1080: the view spans 240..1679.
      {1920, 1080, 240, 0, 0, 767},      // its top-left corner
      {1920, 1080, 1679, 1079, 1023, 0}, // its bottom-right corner
      {1920, 1080, 960, 540, 512, 383},  // the middle
      {1920, 1080, 0, 540, 0, 383},      // left bar: the left edge
      {1920, 1080, 1919, 0, 1023, 767},  // right bar, top
      {1920, 1080, 239, 1079, 0, 0},
      {1920, 1080, -50, 2000, 0, 0},     // outside the window altogether
      // 1280 x 1024: bars of 32 above and below.
      {1280, 1024, 0, 0, 0, 767},        // top bar
      {1280, 1024, 1279, 1023, 1023, 0}, // bottom bar
      {1280, 1024, 0, 32, 0, 767},       // first row of the view
      {1280, 1024, 640, 512, 512, 383},
      // Smaller than the game: several window pixels per logical one.
      {800, 600, 0, 0, 0, 767},
      {800, 600, 799, 599, 1023, 0},
      {800, 600, 400, 300, 512, 383},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight << " at " << c.windowX << ","
                                    << c.windowY);
    int x = -1;
    int y = -1;
    ASSERT_TRUE(PAL::WindowToLogical(c.windowX, c.windowY, c.windowWidth, c.windowHeight, kW, kH, x, y));
    EXPECT_EQ(x, c.logicalX);
    EXPECT_EQ(y, c.logicalY);
  }
  int x = -1;
  int y = -1;
  EXPECT_FALSE(PAL::WindowToLogical(10, 10, 0, 0, kW, kH, x, y));  // minimised
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// Warping the pointer to a logical pixel and reading it back gives that
// pixel whenever the view is at least the game's size.
TEST(PalLogicalView, WarpingAndReadingBackAgree) {
  const int sizes[][2] = {{1024, 768}, {1920, 1080}, {1280, 1024}, {2048, 1536}, {1366, 768}, {1025, 769}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    for (int i = 0; i < kW; ++i) {
      const int logicalY = i % kH;
      int wx = 0, wy = 0, lx = -1, ly = -1;
      ASSERT_TRUE(PAL::LogicalToWindow(i, logicalY, size[0], size[1], kW, kH, wx, wy));
      ASSERT_TRUE(PAL::WindowToLogical(wx, wy, size[0], size[1], kW, kH, lx, ly));
      ASSERT_EQ(lx, i);
      ASSERT_EQ(ly, logicalY);
    }
  }
  int wx = -1, wy = -1;
  EXPECT_FALSE(PAL::LogicalToWindow(1, 1, 0, 768, kW, kH, wx, wy));
}

}  // namespace

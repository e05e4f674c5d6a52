/*
 * Fits a logical picture into a drawable and converts rectangles and pointer positions between the
 * two. FitLogicalView computes the centred rectangle; LogicalToDrawable takes it as an argument,
 * while the two pointer functions compute it afresh from the window size, so no state is shared.
 * Scaling uses 64-bit integers, so products of two int sizes do not overflow. View and logical
 * coordinates count y from the bottom and window pixels from the top, hence the flips in the
 * pointer functions.
 */
#include "pal/PAL_LogicalView.h"

#include <algorithm>
#include <cstdint>

namespace PAL {

namespace {

// floor(a / b) for b > 0, whatever the sign of a.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division rounds toward zero, which is one too high for a negative value with a remainder:
  // -1 / 2 gives 0, and the correction makes it -1.
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Rounded to nearest, halves up, for a >= 0 and b > 0.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) { return (2 * a + b) / (2 * b); }

}  // namespace

ViewRect FitLogicalView(int logicalWidth, int logicalHeight, int drawableWidth, int drawableHeight) {
  ViewRect view;
  if (logicalWidth <= 0 || logicalHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return view;
  const std::int64_t lw = logicalWidth, lh = logicalHeight, dw = drawableWidth, dh = drawableHeight;
  std::int64_t width = dw;
  std::int64_t height = dh;
  // Compare the aspects exactly in integers: the narrower side decides.
  if (dw * lh < dh * lw) {
    // The drawable is narrower in aspect, so the full width is kept and the height shrinks. A
    // 1920x1080 picture in 1600x1200 gets 1600 * 1080 / 1920 = 900 rows, with bars of 150. The
    // clamp keeps one pixel for extreme aspects.
    height = std::clamp<std::int64_t>(RoundDiv(dw * lh, lw), 1, dh);
  } else if (dw * lh > dh * lw) {
    width = std::clamp<std::int64_t>(RoundDiv(dh * lw, lh), 1, dw);
  }
  view.width = static_cast<int>(width);
  view.height = static_cast<int>(height);
  // The halves round down, so an odd leftover pixel goes to the right or, in the next line, to the
  // top bar.
  view.x = static_cast<int>((dw - width) / 2);
  view.y = static_cast<int>((dh - height) / 2);
  return view;
}

ViewRect LogicalToDrawable(const ViewRect& view, int logicalWidth, int logicalHeight, int x, int y, int width,
                           int height) {
  if (logicalWidth <= 0 || logicalHeight <= 0) return ViewRect{};
  if (view.width == logicalWidth && view.height == logicalHeight) {
    return ViewRect{view.x + x, view.y + y, width, height};
  }
  // Edges, not sizes, are scaled: 3 logical columns in a view 4 wide have edges at 0, 1, 2 and 4,
  // so the widths are 1, 1 and 2 without a gap. Floor division keeps this true for edges left of
  // or below zero.
  auto scaleX = [&](std::int64_t edge) { return view.x + FloorDiv(edge * view.width, logicalWidth); };
  auto scaleY = [&](std::int64_t edge) { return view.y + FloorDiv(edge * view.height, logicalHeight); };
  const std::int64_t left = scaleX(x);
  const std::int64_t bottom = scaleY(y);
  const std::int64_t right = scaleX(static_cast<std::int64_t>(x) + width);
  const std::int64_t top = scaleY(static_cast<std::int64_t>(y) + height);
  return ViewRect{static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right - left),
                  static_cast<int>(top - bottom)};
}

bool WindowToLogical(int windowX, int windowY, int windowWidth, int windowHeight, int logicalWidth,
                     int logicalHeight, int& logicalX, int& logicalY) {
  logicalX = logicalY = 0;
  const ViewRect view = FitLogicalView(logicalWidth, logicalHeight, windowWidth, windowHeight);
  if (view.width <= 0 || view.height <= 0) return false;
  // The view's top edge counted from the window's top.
  const std::int64_t top = static_cast<std::int64_t>(windowHeight) - view.y - view.height;
  // The logical pixel under the window pixel's centre.
  const std::int64_t column = FloorDiv((2 * (static_cast<std::int64_t>(windowX) - view.x) + 1) * logicalWidth,
                                       2 * static_cast<std::int64_t>(view.width));
  // Rows count from the view's top here. A pixel's centre lies at its index plus one half, so both
  // sides are doubled to stay in integers. With 2 logical rows in 4 pixels, pixel 1 gives 6 / 8 =
  // row 0 and pixel 2 gives 10 / 8 = row 1.
  const std::int64_t row =
      FloorDiv((2 * (static_cast<std::int64_t>(windowY) - top) + 1) * logicalHeight, 2 * static_cast<std::int64_t>(view.height));
  logicalX = static_cast<int>(std::clamp<std::int64_t>(column, 0, logicalWidth - 1));
  // Flips the row to count from the bottom; the clamp then turns a pointer in a bar into the
  // nearest edge row.
  logicalY = static_cast<int>(std::clamp<std::int64_t>(logicalHeight - 1 - row, 0, logicalHeight - 1));
  return true;
}

bool LogicalToWindow(int logicalX, int logicalY, int windowWidth, int windowHeight, int logicalWidth,
                     int logicalHeight, int& windowX, int& windowY) {
  windowX = windowY = 0;
  const ViewRect view = FitLogicalView(logicalWidth, logicalHeight, windowWidth, windowHeight);
  if (view.width <= 0 || view.height <= 0) return false;
  const std::int64_t top = static_cast<std::int64_t>(windowHeight) - view.y - view.height;
  // The same flip as in WindowToLogical, turned round: the logical row now counts from the top.
  const std::int64_t row = static_cast<std::int64_t>(logicalHeight) - 1 - logicalY;
  // With 2 logical columns in 4 pixels, column 1 gives 3 * 4 / 4 = 3, and WindowToLogical maps
  // pixel 3 back to 1. Nothing is clamped, so a logical position outside the picture lands outside
  // the view.
  windowX = static_cast<int>(view.x + FloorDiv((2 * static_cast<std::int64_t>(logicalX) + 1) * view.width,
                                               2 * static_cast<std::int64_t>(logicalWidth)));
  windowY = static_cast<int>(top + FloorDiv((2 * row + 1) * view.height, 2 * static_cast<std::int64_t>(logicalHeight)));
  return true;
}

}  // namespace PAL

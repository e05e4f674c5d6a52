#pragma once
// Drawing into one cell of a sheet in the units a sprite is laid out in:
// the origin at the cell's centre, x right, y up, one unit per pixel.
// Everything is clipped to the cell, so shapes never bleed into a
// neighbouring frame. Edges are smoothed with 2 x 2 samples per pixel.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "tools/resources/Tools_Image.h"
#include "tools/resources/Tools_TypeFace.h"

namespace Tools {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

class Canvas {
public:
  // The cell of the given size whose top-left pixel is (left, top).
  Canvas(Image& image, int left, int top, int width, int height)
      : image_(image), left_(left), top_(top), width_(width), height_(height) {}
  // The whole picture as one cell.
  explicit Canvas(Image& image)
      : Canvas(image, 0, 0, static_cast<int>(image.Width()), static_cast<int>(image.Height())) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  float HalfWidth() const { return width_ * 0.5f; }
  float HalfHeight() const { return height_ * 0.5f; }

  // Blends colour over every pixel of the box [x0, x1] x [y0, y1] by the
  // share of its samples for which inside(x, y) holds.
  template <class Inside>
  void Fill(float x0, float y0, float x1, float y1, Rgba colour, Inside inside);
  // Like Fill, but the colour is chosen per pixel centre.
  template <class Shade>
  void Paint(float x0, float y0, float x1, float y1, Shade shade);

  void Rect(float x0, float y0, float x1, float y1, Rgba colour);
  void Disc(float cx, float cy, float r, Rgba colour);
  void Ellipse(float cx, float cy, float rx, float ry, Rgba colour);
  void Ring(float cx, float cy, float r, float thickness, Rgba colour);
  // Even-odd filled polygon.
  void Polygon(const std::vector<Point>& points, Rgba colour);
  // A stroke with round ends.
  void Line(float x0, float y0, float x1, float y1, float width, Rgba colour);
  // A polyline of strokes.
  void Path(const std::vector<Point>& points, float width, Rgba colour);

  // Text with its baseline at y; centred on x, or starting at x.
  void Text(TypeFace& face, std::string_view text, int pixelSize, float x, float y, Rgba colour, bool centred = true);
  // A small label at the cell's top-left corner (frame numbers).
  void Label(TypeFace& face, std::string_view text, Rgba colour);

private:
  int ColumnOf(float x) const { return static_cast<int>(std::floor(x + HalfWidth())); }
  int RowOf(float y) const { return static_cast<int>(std::floor(HalfHeight() - y)); }

  Image& image_;
  int left_;
  int top_;
  int width_;
  int height_;
};

template <class Inside>
void Canvas::Fill(float x0, float y0, float x1, float y1, Rgba colour, Inside inside) {
  const int c0 = std::max(0, ColumnOf(std::min(x0, x1)));
  const int c1 = std::min(width_ - 1, ColumnOf(std::max(x0, x1)));
  const int r0 = std::max(0, RowOf(std::max(y0, y1)));
  const int r1 = std::min(height_ - 1, RowOf(std::min(y0, y1)));
  static constexpr float kOffsets[2] = {0.25f, 0.75f};
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      int hits = 0;
      for (const float oy : kOffsets) {
        for (const float ox : kOffsets) {
          if (inside(c + ox - HalfWidth(), HalfHeight() - (r + oy))) ++hits;
        }
      }
      if (hits) image_.Blend(left_ + c, top_ + r, colour, hits / 4.0f);
    }
  }
}

template <class Shade>
void Canvas::Paint(float x0, float y0, float x1, float y1, Shade shade) {
  const int c0 = std::max(0, ColumnOf(std::min(x0, x1)));
  const int c1 = std::min(width_ - 1, ColumnOf(std::max(x0, x1)));
  const int r0 = std::max(0, RowOf(std::max(y0, y1)));
  const int r1 = std::min(height_ - 1, RowOf(std::min(y0, y1)));
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      image_.Blend(left_ + c, top_ + r, shade(c + 0.5f - HalfWidth(), HalfHeight() - (r + 0.5f)));
    }
  }
}

}  // namespace Tools

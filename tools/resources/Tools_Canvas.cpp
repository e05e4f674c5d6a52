/*
 * Turns shapes into a bounding box plus an inside test and hands both to Fill, which samples the
 * test and blends the result into the cell. Disc goes through Ellipse and Path through Line, so
 * they share those limits. Text takes another way: the type face draws into a cell-sized scratch
 * image, whose pixels are then blended one by one.
 */
#include "tools/resources/Tools_Canvas.h"

namespace Tools {

namespace {

// Clamping t to 0..1 measures a point beyond an end from that end, which gives Line its round
// caps. A segment of no length keeps t at 0 and so acts as a single point.
float DistanceToSegment(float px, float py, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float lengthSquared = dx * dx + dy * dy;
  float t = lengthSquared > 0.0f ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = px - (x0 + t * dx);
  const float ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

void Canvas::Rect(float x0, float y0, float x1, float y1, Rgba colour) {
  const float lx = std::min(x0, x1), hx = std::max(x0, x1);
  const float ly = std::min(y0, y1), hy = std::max(y0, y1);
  // The edges are half-open, so two rectangles sharing an edge never both claim a sample lying on
  // it.
  Fill(lx, ly, hx, hy, colour, [&](float x, float y) { return x >= lx && x < hx && y >= ly && y < hy; });
}

void Canvas::Disc(float cx, float cy, float r, Rgba colour) { Ellipse(cx, cy, r, r, colour); }

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Rgba colour) {
  if (rx <= 0.0f || ry <= 0.0f) return;
  Fill(cx - rx, cy - ry, cx + rx, cy + ry, colour, [&](float x, float y) {
    const float u = (x - cx) / rx;
    const float v = (y - cy) / ry;
    return u * u + v * v <= 1.0f;
  });
}

void Canvas::Ring(float cx, float cy, float r, float thickness, Rgba colour) {
  // The stroke straddles r: radius 10 with thickness 4 covers distances 8 to 12.
  const float outer = r + thickness * 0.5f;
  const float inner = r - thickness * 0.5f;
  Fill(cx - outer, cy - outer, cx + outer, cy + outer, colour, [&](float x, float y) {
    const float d = std::hypot(x - cx, y - cy);
    return d <= outer && d >= inner;
  });
}

void Canvas::Polygon(const std::vector<Point>& points, Rgba colour) {
  if (points.size() < 3) return;
  float lx = points[0].x, hx = lx, ly = points[0].y, hy = ly;
  for (const Point& p : points) {
    lx = std::min(lx, p.x), hx = std::max(hx, p.x);
    ly = std::min(ly, p.y), hy = std::max(hy, p.y);
  }
  Fill(lx, ly, hx, hy, colour, [&](float x, float y) {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point& a = points[i];
      const Point& b = points[j];
      // An edge counts only when its ends lie on different sides of y, so b.y - a.y is never zero
      // in the division, and a vertex shared by two edges is not crossed twice.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
  });
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Rgba colour) {
  const float h = width * 0.5f;
  Fill(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, colour,
       [&](float x, float y) { return DistanceToSegment(x, y, x0, y0, x1, y1) <= h; });
}

void Canvas::Path(const std::vector<Point>& points, float width, Rgba colour) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width, colour);
  }
}

void Canvas::Text(TypeFace& face, std::string_view text, int pixelSize, float x, float y, Rgba colour,
                  bool centred) {
  // Drawn into a scratch cell so the text is clipped like every other shape.
  Image scratch(static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
  // Cell units become scratch pixels, rows counted downwards: in a 32 x 32 cell, (0, 0) lands on
  // column 16, row 16.
  const int px = static_cast<int>(std::lround(x + HalfWidth()));
  const int baseline = static_cast<int>(std::lround(HalfHeight() - y));
  if (centred) {
    face.DrawCentred(scratch, text, pixelSize, px, baseline, colour);
  } else {
    face.Draw(scratch, text, pixelSize, px, baseline, colour);
  }
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      const Rgba p = scratch.At(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r));
      if (p.a) image_.Blend(left_ + c, top_ + r, p);
    }
  }
}

void Canvas::Label(TypeFace& face, std::string_view text, Rgba colour) {
  // A cell 64 pixels high gives size 10, which puts the baseline 1 + 0.8 * 10 = 9 rows below the
  // top.
  const int size = std::clamp(height_ / 6, 9, 14);
  Text(face, text, size, 2.0f - HalfWidth(), HalfHeight() - 1.0f - size * 0.8f, colour, false);
}

}  // namespace Tools

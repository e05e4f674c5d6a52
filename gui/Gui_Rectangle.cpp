/*
 * Intersects, clips and streams the GUI's rectangles. Clip builds on Intersect and then moves the
 * texture coordinates inwards by the share cut from each side, so the visible rest of the picture
 * stays where it was. The stream readers fill temporaries and copy them over only when the file
 * reports no failure.
 */
#include "gui/Gui_Rectangle.h"

#include <algorithm>

#include "core/Core_File.h"

namespace GUI {

bool NRectangle::IsInside(float x, float y) const {
  // Written so that a NaN anywhere fails every comparison.
  return x >= left && x <= GetRight() && y >= bottom && y <= GetTop();
}

// The overlap runs from the larger of the left and bottom edges to the smaller of the right and
// top ones. Spans 0 to 10 and 8 to 20 give a start of 8 and a width of 2; spans 0 to 5 and 8 to 20
// give a width of -3 and so false.
bool NRectangle::Intersect(NRectangle& out, const NRectangle& a, const NRectangle& b) {
  const float l = std::max(a.left, b.left);
  const float btm = std::max(a.bottom, b.bottom);
  const float w = std::min(a.GetRight(), b.GetRight()) - l;
  const float h = std::min(a.GetTop(), b.GetTop()) - btm;
  // All four values are worked out before out is written, so out may be a or b itself.
  out.left = l;
  out.bottom = btm;
  out.width = w;
  out.height = h;
  return w >= 1.0f && h >= 1.0f;
}

void TRectangle::SetDefaultTexCoords() {
  texCoords[0] = Math::Vector2D(0.0f, 0.0f);
  texCoords[1] = Math::Vector2D(1.0f, 0.0f);
  texCoords[2] = Math::Vector2D(1.0f, 1.0f);
  texCoords[3] = Math::Vector2D(0.0f, 1.0f);
}

void TRectangle::SetTexCoord(unsigned corner, const Math::Vector2D& uv) {
  if (corner < 4) texCoords[corner] = uv;
}

bool TRectangle::Clip(TRectangle& out, const TRectangle& r, const NRectangle& c) {
  NRectangle i;
  if (!NRectangle::Intersect(i, r, c)) return false;
  // An overlap of at least a pixel implies r itself is at least that big,
  // so the divisions below are by sizes >= 1.
  const float du = r.texCoords[1].x - r.texCoords[0].x;
  // Both spans are signed: a mirrored quad has a negative one, and the cuts below still move
  // inwards.
  const float dv = r.texCoords[3].y - r.texCoords[0].y;
  // Each of these is the fraction of r cut from one side. If r starts at 0, is 100 wide and is
  // clipped to start at 25, tL is 0.25, and a u range of 0 to 1 then begins at 0.25.
  const float tL = (i.left - r.left) / r.width;
  const float tB = (i.bottom - r.bottom) / r.height;
  const float tR = (r.GetRight() - i.GetRight()) / r.width;
  const float tT = (r.GetTop() - i.GetTop()) / r.height;
  // Built apart from out, so that out may be r, whose coordinates are still being read.
  TRectangle result(i);
  result.texCoords[0] = Math::Vector2D(r.texCoords[0].x + tL * du, r.texCoords[0].y + tB * dv);
  result.texCoords[1] = Math::Vector2D(r.texCoords[1].x - tR * du, r.texCoords[1].y + tB * dv);
  result.texCoords[2] = Math::Vector2D(r.texCoords[2].x - tR * du, r.texCoords[2].y - tT * dv);
  result.texCoords[3] = Math::Vector2D(r.texCoords[3].x + tL * du, r.texCoords[3].y - tT * dv);
  out = result;
  return true;
}

Core::File& operator<<(Core::File& file, const NRectangle& rectangle) {
  Core::WriteF32(file, rectangle.left);
  Core::WriteF32(file, rectangle.bottom);
  Core::WriteF32(file, rectangle.width);
  Core::WriteF32(file, rectangle.height);
  return file;
}

// A failed read keeps the rectangle as it was, as the vector and colour
// readers keep theirs.
Core::File& operator>>(Core::File& file, NRectangle& rectangle) {
  float read[4];
  for (float& value : read) value = Core::ReadF32(file);
  if (file.Failed()) return file;
  rectangle.left = read[0];
  rectangle.bottom = read[1];
  rectangle.width = read[2];
  rectangle.height = read[3];
  return file;
}

void WriteTRectangle(Core::File& file, const TRectangle& rectangle) {
  file << static_cast<const NRectangle&>(rectangle);
  for (const Math::Vector2D& uv : rectangle.texCoords) Math::WriteVector2D(file, uv);
}

void ReadTRectangle(Core::File& file, TRectangle& rectangle) {
  // Starts as a copy and is assigned back only after the last corner, so a short record cannot
  // pair new geometry with old coordinates.
  TRectangle read = rectangle;
  file >> static_cast<NRectangle&>(read);
  for (Math::Vector2D& uv : read.texCoords) uv = Math::ReadVector2D(file);
  if (!file.Failed()) rectangle = read;
}

}  // namespace GUI

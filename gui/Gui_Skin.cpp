/*
 * Reads skin frames from a file and turns one frame into nine textured quads. LoadSkinFile opens
 * the file and lets ReadSkinFrames fill the list. ApplySkinFrame then gives the parts their sizes
 * and texture coordinates and hands back the borders, which LayoutSkinParts needs to place them.
 * Size and position are separate steps, so an image that only moves needs just the second.
 */
#include "gui/Gui_Skin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Core_File.h"
#include "pal/PAL_System.h"

namespace GUI {

namespace {

// A NaN or infinity from a file would otherwise spread into the sizes and texture coordinates
// computed from the record.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

float Clamp(float value, float maximum) {
  if (value > maximum) value = maximum;
  // A NaN size, or a negative maximum, ends at 0 as well.
  return value > 0.0f ? value : 0.0f;
}

}  // namespace

// The order of these reads is the stream format, so it must stay the same as in WriteSkinRecord.
SkinRecord ReadSkinRecord(Core::File& file) {
  SkinRecord r;
  r.x = Finite(Core::ReadF32(file));
  r.y = Finite(Core::ReadF32(file));
  r.width = Finite(Core::ReadF32(file));
  r.height = Finite(Core::ReadF32(file));
  r.innerLeft = Finite(Core::ReadF32(file));
  r.innerRight = Finite(Core::ReadF32(file));
  r.innerBottom = Finite(Core::ReadF32(file));
  r.innerTop = Finite(Core::ReadF32(file));
  return r;
}

void WriteSkinRecord(Core::File& file, const SkinRecord& r) {
  Core::WriteF32(file, r.x);
  Core::WriteF32(file, r.y);
  Core::WriteF32(file, r.width);
  Core::WriteF32(file, r.height);
  Core::WriteF32(file, r.innerLeft);
  Core::WriteF32(file, r.innerRight);
  Core::WriteF32(file, r.innerBottom);
  Core::WriteF32(file, r.innerTop);
}

bool ReadSkinFrames(Core::File& file, std::vector<SkinRecord>& frames) {
  if (file.Failed()) return false;
  const std::uint32_t count = file.ReadCount(kMaxSkinFrames, kSkinRecordSize);
  if (file.Failed()) return false;
  std::vector<SkinRecord> read;
  read.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) read.push_back(ReadSkinRecord(file));
  // One check after the loop is enough: the records of a short read are dropped with the temporary
  // list.
  if (file.Failed()) return false;
  frames = std::move(read);
  return true;
}

void WriteSkinFrames(Core::File& file, const std::vector<SkinRecord>& frames) {
  Core::WriteU32(file, static_cast<std::uint32_t>(frames.size()));
  for (const SkinRecord& r : frames) WriteSkinRecord(file, r);
}

bool LoadSkinFile(const Core::String& basePath, std::vector<SkinRecord>& frames) {
  const Core::String path = basePath + ".gui";
  // The size limit works out to 4 + 4096 * 32 = 131076 bytes.
  Core::DiskFile file(path, Core::DiskFile::kRead, kMaxSkinFileBytes);
  if (file.HasError()) {
    std::fprintf(stderr, "GUI: cannot open skin file %s\n", PAL::ShownPath(path).c_str());
    return false;
  }
  if (!ReadSkinFrames(file, frames)) {
    std::fprintf(stderr, "GUI: malformed skin file %s\n", PAL::ShownPath(path).c_str());
    return false;
  }
  return true;
}

// innerRight and innerTop are positions of lines, not thicknesses: a frame 30 wide with innerRight
// 20 has a right border of 10.
SkinBorders BordersOf(const SkinRecord& r) {
  SkinBorders b;
  b.left = r.innerLeft;
  b.right = r.width - r.innerRight;
  b.top = r.height - r.innerTop;
  b.bottom = r.innerBottom;
  return b;
}

void ApplySkinFrame(const SkinRecord& r, float width, float height, float textureWidth, float textureHeight,
                    TRectangle parts[kSkinPartCount], SkinBorders& borders) {
  borders = BordersOf(r);
  // Borders keep their pixel size and the middle takes the rest. With borders of 10 and 10, a
  // width of 100 gives columns of 10, 80 and 10; a width of 15 gives 10, 0 and 10, because the
  // middle's -5 is clamped to 0.
  const float columns[3] = {Clamp(borders.left, width), Clamp(width - borders.left - borders.right, width),
                            Clamp(borders.right, width)};
  const float rows[3] = {Clamp(borders.top, height), Clamp(height - borders.top - borders.bottom, height),
                         Clamp(borders.bottom, height)};
  // Written so that a NaN size fails the comparison and becomes 1 too.
  const float tw = textureWidth >= 1.0f ? textureWidth : 1.0f;
  const float th = textureHeight >= 1.0f ? textureHeight : 1.0f;
  const float us[4] = {0.0f, r.innerLeft / tw, r.innerRight / tw, r.width / tw};
  // Rows run top, middle, bottom; v grows upwards.
  const float vs[4] = {0.0f, r.innerBottom / th, r.innerTop / th, r.height / th};
  // The inner lines are measured from the frame's own corner, so this offset moves them to the
  // frame's place in the picture: a frame at x 64 in a picture 128 wide adds 0.5 to each u.
  const float u0 = r.x / tw;
  const float v0 = r.y / th;
  for (unsigned row = 0; row < 3; ++row) {
    // Row 0, the top one, takes vs[2] to vs[3], and row 2, the bottom one, takes vs[0] to vs[1].
    const float vLow = vs[2 - row] + v0;
    const float vHigh = vs[3 - row] + v0;
    for (unsigned column = 0; column < 3; ++column) {
      TRectangle& part = parts[row * 3 + column];
      part.width = columns[column];
      part.height = rows[row];
      const float uLow = us[column] + u0;
      const float uHigh = us[column + 1] + u0;
      part.texCoords[0] = Math::Vector2D(uLow, vLow);
      part.texCoords[1] = Math::Vector2D(uHigh, vLow);
      part.texCoords[2] = Math::Vector2D(uHigh, vHigh);
      part.texCoords[3] = Math::Vector2D(uLow, vHigh);
    }
  }
}

void LayoutSkinParts(const Math::Vector2D& position, float width, float height, const SkinBorders& b,
                     TRectangle parts[kSkinPartCount]) {
  // For an image 100 high at y 0 with a top border of 10 and a bottom border of 20, the rows start
  // at 90, 20 and 0. Only the corners are written below; the sizes set by ApplySkinFrame stay.
  const float ys[3] = {position.y + height - b.top, position.y + b.bottom, position.y};
  const float xs[3] = {position.x, position.x + b.left, position.x + width - b.right};
  for (unsigned row = 0; row < 3; ++row) {
    for (unsigned column = 0; column < 3; ++column) {
      parts[row * 3 + column].left = xs[column];
      parts[row * 3 + column].bottom = ys[row];
    }
  }
}

}  // namespace GUI

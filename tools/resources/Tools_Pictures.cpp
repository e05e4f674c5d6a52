/*
 * Paints the frames of a manifest entry into one sheet, using the painter filed under the entry's
 * stem. PaintPicture finds the painter, checks the grid, replaces the output image and hands each
 * frame its own Canvas, placed by FrameCellOrigin. The table behind Painters is built on first use
 * and shared afterwards.
 */
#include "tools/resources/Tools_Pictures.h"

namespace Tools {

const PainterTable& Painters() {
  static const PainterTable table = [] {
    PainterTable t;
    AddStageArt(t);
    AddScreenArt(t);
    return t;
  }();
  return table;
}

void FrameCellOrigin(const ManifestEntry& entry, std::uint32_t frame, int& left, int& top) {
  const std::uint32_t column = frame % entry.cols;
  const std::uint32_t gridRow = frame / entry.cols;
  left = static_cast<int>(column * entry.frameWidth);
  // Image rows count down from the top, so the grid row is flipped: with 4 columns, 2 rows and
  // 32-pixel cells, frame 0 gets top 32 and frame 5 gets left 32, top 0.
  top = static_cast<int>((entry.rows - 1 - gridRow) * entry.frameHeight);
}

bool PaintPicture(const ManifestEntry& entry, TypeFaces& faces, Image& out, std::string& error, bool frameNumbers) {
  const auto found = Painters().find(entry.Stem());
  if (found == Painters().end()) {
    error = "no painter for picture \"" + entry.path + "\"";
    return false;
  }
  // Ruling out zero columns here also keeps FrameCellOrigin from dividing by zero.
  if (entry.cols == 0 || entry.rows == 0 || entry.frames == 0 || entry.frames > entry.cols * entry.rows ||
      entry.frameWidth * entry.cols != entry.width || entry.frameHeight * entry.rows != entry.height) {
    error = "picture \"" + entry.path + "\": frame size x grid does not give the picture size";
    return false;
  }
  out = Image(entry.width, entry.height);
  for (std::uint32_t frame = 0; frame < entry.frames; ++frame) {
    int left = 0, top = 0;
    FrameCellOrigin(entry, frame, left, top);
    Canvas cell(out, left, top, static_cast<int>(entry.frameWidth), static_cast<int>(entry.frameHeight));
    found->second(cell, static_cast<int>(frame), faces);
    if (frameNumbers && entry.frames > 1) cell.Label(*faces.sansBold, std::to_string(frame), {255, 255, 120, 255});
  }
  return true;
}

}  // namespace Tools

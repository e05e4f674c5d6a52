#pragma once
// Sprite sheets and single pictures: the layout of frames in a sheet and the
// table of painters, one per picture name.

#include <functional>
#include <map>
#include <string>

#include "tools/resources/Tools_Canvas.h"
#include "tools/resources/Tools_Manifest.h"
#include "tools/resources/Tools_TypeFace.h"

namespace Tools {

// Paints frame `frame` of a picture into its cell.
using Painter = std::function<void(Canvas& cell, int frame, TypeFaces& faces)>;
using PainterTable = std::map<std::string, Painter>;  // by file stem, exact case

// The painters of stage objects and of screens, logos, cursors and particles.
void AddStageArt(PainterTable& table);
void AddScreenArt(PainterTable& table);
const PainterTable& Painters();

// Top-left pixel of frame i's cell: column i mod cols, grid row i div cols
// counted from the bottom of the picture (the renderer reads v = 0 at the
// picture's bottom).
void FrameCellOrigin(const ManifestEntry& entry, std::uint32_t frame, int& left, int& top);

// Paints a picture, particle or cursor entry: every frame into its cell.
// With frameNumbers (for checking a sheet's layout by eye, never shipped)
// sheets of more than one frame get the frame number small in each cell's
// corner. Unused cells stay transparent. False with a message in error when
// the name has no painter or the sizes do not add up.
bool PaintPicture(const ManifestEntry& entry, TypeFaces& faces, Image& out, std::string& error,
                  bool frameNumbers = false);

}  // namespace Tools

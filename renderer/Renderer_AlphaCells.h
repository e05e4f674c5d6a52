#pragma once
// Where a picture's texture levels hold texels of alpha other than 0, cell
// by cell. A sprite drawn through an alpha test that drops alpha 0 writes
// nothing where its samples reach only clear texels: software GL need not
// be asked to fill those pixels (the flames of a fire take a fifth of
// their frame). Made once with the picture's levels, from the very bytes
// OpenGL is given.

#include <cstdint>
#include <vector>

#include "renderer/Renderer_Texture.h"

namespace Renderer {

class AlphaCells {
public:
  // Cells of level 0 are this many texels on a side; those of the levels
  // after it cover about as many texels of level 0 (at least one texel).
  static constexpr std::uint32_t kBaseCell = 16;

  // Adds the next level: width x height texels of 4 bytes, alpha last, in
  // the rows OpenGL is given (t grows with the row).
  void AddLevel(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height);
  std::uint32_t GetLevelCount() const { return static_cast<std::uint32_t>(levels_.size()); }
  // Whether a cell of level 0 holds only texels of alpha 0.
  bool HasClearCells() const { return anyClear_; }

  // The texture-coordinate rectangle, within `within`, outside which every
  // sample (linear filtering, edges clamped) reads only texels of alpha 0,
  // when `within` is drawn over at least pixelsAcross window pixels on
  // either side: the levels read are those such a draw may reach. Empty
  // (s0 >= s1 or t0 >= t1) when no sample inside reads any other. False
  // when the draw may reach past the levels.
  bool FindWritten(const TexelRect& within, float pixelsAcross, TexelRect& written) const;
  // The last level a draw of `within` over pixelsAcross window pixels may
  // read, with a level to spare for the driver's rounding of the level it
  // picks.
  std::uint32_t LastLevelRead(const TexelRect& within, float pixelsAcross) const;

private:
  struct Level {
    std::uint32_t width = 0, height = 0;
    std::uint32_t cell = 1;  // texels on a side
    std::uint32_t columns = 0, rows = 0;
    std::vector<std::uint8_t> written;  // per cell, rows first: 1 when a texel's alpha is not 0
  };
  std::vector<Level> levels_;
  bool anyClear_ = false;
};

}  // namespace Renderer

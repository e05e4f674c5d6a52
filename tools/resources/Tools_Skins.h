#pragma once
// GUI skins: a .gui file of frame records and the picture beside it, plus the
// plain GUI pictures (White, Gray, the drop-down overlays).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/resources/Tools_Image.h"
#include "tools/resources/Tools_Manifest.h"

namespace Tools {

// One frame of a skin picture in pixels, y up from the picture's bottom row;
// the inner lines are measured from the frame's left and bottom.
struct SkinFrame {
  float x, y, width, height;
  float innerLeft, innerRight, innerBottom, innerTop;
};

struct SkinSpec {
  const char* name;
  std::uint32_t pictureWidth;
  std::uint32_t pictureHeight;
  std::vector<SkinFrame> frames;
};

const std::vector<SkinSpec>& SkinSpecs();
const SkinSpec* FindSkinSpec(std::string_view name);

// u32 count, then eight little-endian floats per frame.
std::vector<std::uint8_t> BuildSkinFile(const SkinSpec& spec);

// The picture of a skin-picture entry; false with a message in error for
// names it does not know or sizes that differ from the skin's.
bool PaintSkinPicture(const ManifestEntry& entry, Image& out, std::string& error);

}  // namespace Tools

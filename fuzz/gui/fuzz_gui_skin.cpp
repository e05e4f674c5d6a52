// Reads arbitrary bytes as a .gui skin file and lays every frame it accepts
// out at a few sizes: the reader must fail cleanly on anything malformed
// and the nine-slice arithmetic must never produce negative part sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "gui/Gui_Skin.h"

namespace {

Core::Initializer g_core;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
  std::vector<GUI::SkinRecord> frames;
  if (!GUI::ReadSkinFrames(file, frames)) {
    if (!frames.empty()) std::abort();
    return 0;
  }
  const float sizes[][2] = {{100, 40}, {10, 10}, {0, 0}, {75, 25}};
  for (const GUI::SkinRecord& record : frames) {
    for (const auto& s : sizes) {
      GUI::TRectangle parts[GUI::kSkinPartCount];
      GUI::SkinBorders borders;
      GUI::ApplySkinFrame(record, s[0], s[1], 32, 32, parts, borders);
      GUI::LayoutSkinParts(Math::Vector2D(3, 4), s[0], s[1], borders, parts);
      for (const GUI::TRectangle& part : parts) {
        if (part.width < 0 || part.height < 0 || part.width > s[0] || part.height > s[1]) std::abort();
      }
    }
  }
  return 0;
}

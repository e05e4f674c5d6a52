#pragma once
// Bounds and list codecs the GUI's saved-game records share. Links between
// controls travel as object references; the HUD checks them once the whole
// tree is read.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "gui/Gui_Control.h"

namespace GUI::Internal {

// Longest picture or cursor path a record may hold.
inline constexpr std::uint32_t kMaxPathLength = 4096;

// Most entries a reference list may announce in a stream.
inline constexpr std::uint32_t kMaxListEntries = 1u << 16;

inline void WriteList(Core::File& file, const std::vector<Core::SmartPtr<Control>>& list) {
  Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
  for (const auto& entry : list) file.WriteObject(entry.Get());
}

inline void WriteList(Core::File& file, const std::vector<Control*>& list) {
  Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
  for (Control* entry : list) file.WriteObject(entry);
}

template <class List>
void ReadList(Core::File& file, List& list) {
  list.clear();
  // Each reference takes at least one byte.
  const std::uint32_t count = file.ReadCount(kMaxListEntries, 1);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    if (Control* control = ReadLinked<Control>(file)) list.emplace_back(control);
  }
}

}  // namespace GUI::Internal

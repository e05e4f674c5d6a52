#pragma once
// Makes every file of the manifest below an output folder.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/resources/Tools_Collision.h"
#include "tools/resources/Tools_Manifest.h"
#include "tools/resources/Tools_TypeFace.h"

namespace Tools {

struct GeneratorOptions {
  std::string outputFolder;  // the Resources folder itself
  std::string fontFolder;    // where the DejaVu faces are
  const StageGeometry* stageGeometry = nullptr;  // play layers are left out without it
  bool frameNumbers = false;  // number the cells of sheets (a layout check by eye; never shipped)
};

struct GeneratorReport {
  std::size_t written = 0;
  std::vector<std::string> pending;  // entries that need stage geometry
  std::vector<std::string> errors;
};

// What one entry's file holds. `pending` is set (and false returned) for a
// stage play layer when no stage geometry is given.
bool BuildResource(const ManifestEntry& entry, TypeFaces& faces, const StageGeometry* stageGeometry,
                   std::vector<std::uint8_t>& bytes, bool& pending, std::string& error,
                   bool frameNumbers = false);

// Builds and writes every entry; true when every entry was written or is
// pending. Errors name the entry.
bool GenerateResources(const Manifest& manifest, const GeneratorOptions& options, GeneratorReport& report);

}  // namespace Tools

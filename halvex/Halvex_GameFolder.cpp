/*
 * Answers the executable's folder unless a non-empty override is set, and decides this afresh on
 * every call.
 */
#include "halvex/Halvex_GameFolder.h"

#include "pal/PAL_System.h"

namespace Halvex::GameFolder {

namespace {
Core::String folderOverride;
}  // namespace

Core::String Get() {
  if (!folderOverride.empty()) return folderOverride;
  return Core::ToCoreString(PAL::GetExecutableFolder());
}

void SetForTesting(const Core::String& folder) { folderOverride = folder; }

}  // namespace Halvex::GameFolder

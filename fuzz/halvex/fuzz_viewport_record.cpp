// Feeds arbitrary bytes to the viewport reader of a saved level, as a saved
// game would hand them over: a name, a camera record, the rectangle, the
// clear colour, a level name and a background file name. A read must leave
// a viewport of non-negative size whose background, if any, came from a
// bare name, and no camera that nobody owns.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Viewport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Core::Initializer core;
  static const bool once = [] {
    // No picture is ever there: the reader's checks run, the loader does not.
    Halvex::Game::SetDirectoryForTesting("/nonexistent-halvex-fuzz");
    return true;
  }();
  (void)once;
  if (size > (1u << 20)) return 0;
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport();
  {
    Core::MemoryFile in(data, static_cast<std::uint32_t>(size));
    viewport->Load(in);
  }
  if (viewport->GetWidth() < 0 || viewport->GetHeight() < 0) std::abort();
  if (viewport->GetCamera() != nullptr) std::abort();  // no one else holds one here
  if (viewport->HasBackgroundPicture()) std::abort();
  if (Halvex::Camera::GetActiveListener() != nullptr) std::abort();
  return 0;
}

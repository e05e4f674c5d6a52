// Feeds arbitrary bytes to the viewport reader of a saved level, as a saved
// game would hand them over: a name, a camera record, the rectangle, the
// clear colour, a level name and a background file name. A read must leave
// a viewport of non-negative size without a background picture (no picture
// exists in this folder), and no camera that nobody owns.
//
// Only cameras and plain game objects may be made by name (layers and
// levels have readers of their own). A camera's mounts are read as plain
// references that the format leaves to the reader, so leaks of what the
// reader allocates are not reported here.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sanitizer/lsan_interface.h>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Viewport.h"

namespace {

class ViewportStream : public Core::MemoryFile {
public:
  using Core::MemoryFile::MemoryFile;
  bool MayCreate(const char* className) const override {
    return std::strcmp(className, "Halvex::Camera") == 0 || std::strcmp(className, "Halvex::GameObject") == 0;
  }
};

// The creators are reached through the registry only; keep them linked.
const bool registered = (Halvex::Camera::GetRegistration(), Halvex::Viewport::GetRegistration(), true);

}  // namespace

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
  (void)registered;
  {
    ViewportStream in(data, static_cast<std::uint32_t>(size));
    __lsan_disable();
    viewport->Load(in);
    __lsan_enable();
  }
  if (viewport->GetWidth() < 0 || viewport->GetHeight() < 0) std::abort();
  // Nothing but the viewport could hold a camera read here, so none is kept.
  if (viewport->GetCamera() != nullptr) std::abort();
  if (viewport->HasBackgroundPicture()) std::abort();
  return 0;
}

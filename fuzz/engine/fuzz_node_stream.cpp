// Reads arbitrary bytes as an object stream of scene-graph nodes, then
// updates and renders what came back: bad counts, wrong classes and trees
// that would loop must fail cleanly or stay finite.
//
// A node's parent reference pulls its parent into the stream as an object
// nobody owns; the format leaves such parents to the reader, so leaks of
// what the reader allocates are not reported here.
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"

namespace {

Core::Initializer g_core;

// The creators are reached through the registry only; keep them linked.
const bool g_registered = (Engine::Node::GetRegistration(), Engine::Group::GetRegistration(),
                           Engine::TransformationGroup::GetRegistration(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)g_registered;
  if (size > (1u << 16)) return 0;
  Engine::SceneGraph scene(nullptr);
  Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
  for (int i = 0; i < 4 && !file.Failed(); ++i) {
    __lsan_disable();
    Core::SmartPtr<Engine::Node> node = file.ReadObjectAs<Engine::Node>();
    __lsan_enable();
    if (!node || file.Failed()) break;
    scene.AddChild(node);
  }
  scene.UpdateScene(0.016f);
  scene.RenderTree();
  scene.GetRenderQueue().Clear();
  scene.RemoveAllChildren();
  return 0;
}

// Reads arbitrary bytes as an object stream of small linked objects: the
// reader must fail cleanly on anything malformed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"

namespace {

class FuzzNode : public Core::Object {
  HVX_DECLARE_CLASS(FuzzNode)
public:
  void Save(Core::File& file) override {
    Core::WriteU32(file, value);
    file << name;
    file.WriteObject(child.Get());
  }
  void Load(Core::File& file) override;
  std::uint32_t value = 0;
  Core::String name;
  Core::SmartPtr<FuzzNode> child;
};
HVX_REGISTER_CLASS(FuzzNode, "FuzzNode")

// Every node made during one input, kept alive until the input is done: a
// stream may refer back to any object it has read, so callers must not
// release what they read while still reading the same stream.
std::vector<Core::SmartPtr<FuzzNode>>* g_made = nullptr;

void FuzzNode::Load(Core::File& file) {
  if (g_made) g_made->emplace_back(this);
  value = Core::ReadU32(file);
  file >> name;
  child = file.ReadObjectAs<FuzzNode>();
}

Core::Initializer g_core;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<Core::SmartPtr<FuzzNode>> made;
  std::vector<Core::SmartPtr<Core::Object>> top;
  g_made = &made;
  {
    Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
    for (int i = 0; i < 8 && !file.Failed(); ++i) top.emplace_back(file.ReadObject());
  }
  g_made = nullptr;
  // Break cycles so the whole graph is released.
  for (auto& node : made) node->child.Reset();
  return 0;
}

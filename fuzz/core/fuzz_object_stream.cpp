// Reads arbitrary bytes as an object stream of small linked objects: the
// reader must fail cleanly on anything malformed.
#include <cstddef>
#include <cstdint>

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
  void Load(Core::File& file) override {
    value = Core::ReadU32(file);
    file >> name;
    child = file.ReadObjectAs<FuzzNode>();
  }
  std::uint32_t value = 0;
  Core::String name;
  Core::SmartPtr<FuzzNode> child;
};
HVX_REGISTER_CLASS(FuzzNode, "FuzzNode")

Core::Initializer g_core;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
  for (int i = 0; i < 8 && !file.Failed(); ++i) {
    Core::SmartPtr<Core::Object> object = file.ReadObject();
    // Break self-references so the graph can be released.
    if (auto* node = dynamic_cast<FuzzNode*>(object.Get())) node->child.Reset();
  }
  return 0;
}

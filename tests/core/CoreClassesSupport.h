#pragma once
// Small registered classes for the core tests: a leaf with one number and a
// node that holds counted references to two other objects.

#include "core/Core_File.h"
#include "core/Core_Object.h"

namespace HalvexTest {

class Leaf : public Core::Object {
  HVX_DECLARE_CLASS(Leaf)
public:
  Leaf();
  explicit Leaf(std::uint32_t v);
  void Save(Core::File& file) override { Core::WriteU32(file, value); }
  void Load(Core::File& file) override { value = Core::ReadU32(file); }
  std::uint32_t value = 0;
  static int liveCount;
  ~Leaf() override;
};

class Link : public Core::Object {
  HVX_DECLARE_CLASS(Link)
public:
  Link();
  ~Link() override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  Core::SmartPtr<Core::Object> first;
  Core::SmartPtr<Core::Object> second;
  static int liveCount;
};

}  // namespace HalvexTest

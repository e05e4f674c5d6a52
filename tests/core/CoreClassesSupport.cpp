/*
 * Counts live leaves and links in their constructors and destructors, so tests can notice leaked
 * objects, and streams a link as its two references.
 */
#include "tests/core/CoreClassesSupport.h"

namespace HalvexTest {

int Leaf::liveCount = 0;
int Link::liveCount = 0;

Leaf::Leaf() { ++liveCount; }
Leaf::Leaf(std::uint32_t v) : value(v) { ++liveCount; }
Leaf::~Leaf() { --liveCount; }

Link::Link() { ++liveCount; }
Link::~Link() { --liveCount; }

void Link::Save(Core::File& file) {
  file.WriteObject(first.Get());
  file.WriteObject(second.Get());
}

// Must read in the order Save writes.
void Link::Load(Core::File& file) {
  first = file.ReadObject();
  second = file.ReadObject();
}

HVX_REGISTER_CLASS(Leaf, "HalvexTest::Leaf")
HVX_REGISTER_CLASS(Link, "HalvexTest::Link")

}  // namespace HalvexTest

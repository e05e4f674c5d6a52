// Feeds arbitrary bytes to the collision library's stream readers. The first
// byte picks the reader, the rest is the stream. A load must either fail
// cleanly or produce an object whose save, load and save again give the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionResults.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_LayerPartition.h"
#include "collision2d/Collision_Records.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "core/Core_File.h"

namespace {

template <class T>
std::vector<std::uint8_t> Save(const T& value) {
  Core::MemoryFile file;
  value.Save(file);
  return file.Bytes();
}

template <class T, class Make>
void Exercise(const std::uint8_t* data, std::size_t size, Make make) {
  Core::MemoryFile input(data, static_cast<std::uint32_t>(size));
  T first = make();
  if (!first.Load(input)) {
    if (!input.Failed()) std::abort();  // a failed load marks its stream
    return;
  }
  const std::vector<std::uint8_t> bytes = Save(first);
  Core::MemoryFile again(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  T second = make();
  if (!second.Load(again) || again.Remaining() != 0) std::abort();
  if (Save(second) != bytes) std::abort();
}

template <class T>
T Make() {
  return T();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  using namespace Collision2D;
  MaximumInterpolationValue = kDefaultMaximumInterpolationValue;
  const std::uint8_t* stream = data + 1;
  const std::size_t length = size - 1;
  switch (data[0] % 9) {
    case 0: Exercise<CollisionResults>(stream, length, Make<CollisionResults>); break;
    case 1: Exercise<CollisionActor>(stream, length, [] { return CollisionActor(); }); break;
    case 2: Exercise<LayerPartition>(stream, length, Make<LayerPartition>); break;
    case 3: Exercise<DynamicObject>(stream, length, [] { return DynamicObject(DynamicObject::LoadTag()); }); break;
    case 4: Exercise<StaticCollisionCircle>(stream, length, [] { return StaticCollisionCircle(); }); break;
    case 5: Exercise<StaticCollisionLineSegment>(stream, length, [] { return StaticCollisionLineSegment(); }); break;
    case 6: Exercise<DGEO_C>(stream, length, Make<DGEO_C>); break;
    case 7: Exercise<TMAP_C>(stream, length, Make<TMAP_C>); break;
    case 8: Exercise<CollisionFrame>(stream, length, [] { return CollisionFrame(); }); break;
  }
  return 0;
}

// Feeds arbitrary bytes to the collision world's outside-input readers: the
// tile-map text file and the collision stream (a whole engine, or one tile
// map). The first byte picks the reader, the rest is the input. A read must
// fail cleanly or give a world that saves, loads and saves again to the same
// bytes and that survives a pass.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"

namespace {

using namespace Collision2D;

template <class T>
std::vector<std::uint8_t> Save(const T& value) {
  Core::MemoryFile file;
  value.Save(file);
  return file.Bytes();
}

template <class T>
void RoundTrip(const T& first) {
  const std::vector<std::uint8_t> bytes = Save(first);
  Core::MemoryFile again(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  T second;
  if (!second.Load(again) || again.Remaining() != 0) std::abort();
  if (Save(second) != bytes) std::abort();
}

// A box moving across the map, tested by its rectangle and then by its two
// hot spots.
void CollideWithBox(TileMap& map) {
  CollisionFrame frame;
  frame.SetBoundingRectangle(HvxRect(20, 0, 20, 0), true);
  frame.AddHotSpot(Math::Vector2D(0, 0), true);
  frame.AddHotSpot(Math::Vector2D(20, 20), true);
  CollisionAnimation animation;
  animation.AddCollisionFrame(&frame);
  CollisionActor actor;
  actor.AddCollisionAnimation(&animation);
  for (std::uint8_t byRectangle : {1, 0}) {
    DynamicObject object;
    object.AddCollisionData(&actor, 0, 0);
    object.SetBoundingRectangleCheckingTileMap(byRectangle);
    object.SetOldPosition(Math::Vector2D(-5, -5));
    object.SetPosition(Math::Vector2D(37, 23));
    object.SetOrientation(30);
    object.Update();
    map.Update(0.1f);
    map.Collide(&object, 0);
  }
}

void TileMapText(const std::uint8_t* data, std::size_t size) {
  TileMap map;
  if (!map.ReadInformationText(std::string_view(reinterpret_cast<const char*>(data), size))) {
    if (!map.cells.empty() || !map.tiles.empty()) std::abort();  // a failed read changes nothing
    return;
  }
  RoundTrip(map);
  CollideWithBox(map);
}

void TileMapRecord(const std::uint8_t* data, std::size_t size) {
  Core::MemoryFile input(data, static_cast<std::uint32_t>(size));
  TileMap map;
  if (!map.Load(input)) {
    if (!input.Failed()) std::abort();
    return;
  }
  RoundTrip(map);
  CollideWithBox(map);
}

void EngineStream(const std::uint8_t* data, std::size_t size) {
  Core::MemoryFile input(data, static_cast<std::uint32_t>(size));
  CollisionEngine engine;
  if (!engine.Load(input)) {
    if (!input.Failed() || engine.GetLayerCount() != 0) std::abort();
    return;
  }
  RoundTrip(engine);
  // Loaded objects have no actor yet; the pass must still cope with
  // whatever the cells and slots say.
  engine.Update(1.0f / 60.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  MaximumInterpolationValue = kDefaultMaximumInterpolationValue;
  CollisionLayer::SetLayerCounter(0);
  TileMap::ResetIdCounter();
  const std::uint8_t* input = data + 1;
  const std::size_t length = size - 1;
  switch (data[0] % 3) {
    case 0: TileMapText(input, length); break;
    case 1: TileMapRecord(input, length); break;
    case 2: EngineStream(input, length); break;
  }
  return 0;
}

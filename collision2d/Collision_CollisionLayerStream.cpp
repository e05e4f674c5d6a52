// The layer record of the collision stream: four free-slot lists, the four
// slot arrays (capacity, count, then a record for every occupied slot from
// 1 on), the layer counter and index, the reserved rectangle and point, and
// the grid. The free lists name exactly the empty slots, which is how a
// reader knows which slots have no record.
//
// A stream is outside input: every count is checked against its kind's id
// range and against the bytes left before anything is built, and the layer
// is read into fresh structures that replace the old ones only on success.

#include <utility>
#include <vector>

#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Internal_Stream.h"
#include "core/Core_File.h"

namespace Collision2D {

namespace {

// Lower bound of a dynamic-object record (its fixed fields, the 255
// can-collide bytes and an empty results container).
constexpr std::uint32_t kMinDynamicRecord = 400;

void SaveFreeList(Core::File& file, const std::vector<std::uint32_t>& list) {
  Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
  for (std::uint32_t slot : list) Core::WriteU32(file, slot);
}

bool LoadFreeList(Core::File& file, std::uint32_t maxSlots, std::vector<std::uint32_t>& list) {
  const std::uint32_t count = file.ReadCount(maxSlots, 4);
  if (file.Failed()) return false;
  list.resize(count);
  for (std::uint32_t& slot : list) slot = Core::ReadU32(file);
  return !file.Failed();
}

template <class T>
void SaveSlots(Core::File& file, const SlotArray<T>& slots) {
  Core::WriteU32(file, static_cast<std::uint32_t>(slots.Capacity()));
  Core::WriteU32(file, slots.Count());
  for (std::uint32_t slot = 1; slot < slots.Count(); ++slot) {
    if (const T* object = slots.Get(slot)) object->Save(file);
  }
}

// Reads capacity and count and checks them with the free list read before:
// 1 <= count < capacity (later appends rely on the room), the slots within
// the kind's id range, every free slot an existing slot named once, and
// enough bytes for the records of the other slots. free[slot] marks the
// slots without a record.
bool LoadSlotShape(Core::File& file, std::uint32_t maxSlots, std::int32_t growth,
                   const std::vector<std::uint32_t>& freeList, std::uint32_t minRecordBytes, std::uint32_t& count,
                   std::int32_t& capacity, std::vector<bool>& free) {
  const std::uint32_t readCapacity = Core::ReadU32(file);
  count = Core::ReadU32(file);
  if (file.Failed()) return false;
  auto fail = [&file]() {
    file.SetFailed();
    return false;
  };
  if (count < 1 || count - 1 > maxSlots || readCapacity <= count ||
      readCapacity > maxSlots + 1 + static_cast<std::uint32_t>(growth)) {
    return fail();
  }
  capacity = static_cast<std::int32_t>(readCapacity);
  free.assign(count, false);
  for (std::uint32_t slot : freeList) {
    if (slot == 0 || slot >= count || free[slot]) return fail();
    free[slot] = true;
  }
  const std::uint64_t records = count - 1 - freeList.size();
  if (records * minRecordBytes > file.Remaining()) return fail();
  return true;
}

template <class T, class Make, class Check>
bool LoadSlots(Core::File& file, std::uint32_t maxSlots, std::int32_t growth, const std::vector<std::uint32_t>& freeList,
               std::uint32_t minRecordBytes, SlotArray<T>& slots, Make make, Check check) {
  std::uint32_t count = 0;
  std::int32_t capacity = 0;
  std::vector<bool> free;
  if (!LoadSlotShape(file, maxSlots, growth, freeList, minRecordBytes, count, capacity, free)) return false;
  slots.Shape(count, capacity);
  for (std::uint32_t slot = 1; slot < count; ++slot) {
    if (free[slot]) continue;
    std::unique_ptr<T> object = make();
    if (!object->Load(file)) return false;
    if (!check(*object, slot)) {
      file.SetFailed();
      return false;
    }
    slots.Put(slot, std::move(object));
  }
  return true;
}

}  // namespace

void CollisionLayer::Save(Core::File& file) const {
  SaveFreeList(file, freeDynamic_);
  SaveFreeList(file, freeCircles_);
  SaveFreeList(file, freeSegments_);
  SaveFreeList(file, freeTileMaps_);
  SaveSlots(file, dynamicObjects_);
  SaveSlots(file, staticCircles_);
  SaveSlots(file, staticSegments_);
  SaveSlots(file, tileMaps_);
  Core::WriteU8(file, layerCounter);
  Core::WriteU8(file, index_);
  reservedRectangle_.Save(file);
  Math::WriteVector2D(file, reservedPoint_);
  partition_.Save(file);
}

bool CollisionLayer::Load(Core::File& file) {
  std::vector<std::uint32_t> freeDynamic, freeCircles, freeSegments, freeTileMaps;
  if (!LoadFreeList(file, kMaxDynamicObjects, freeDynamic) || !LoadFreeList(file, kMaxStaticCircles, freeCircles) ||
      !LoadFreeList(file, kMaxStaticLineSegments, freeSegments) || !LoadFreeList(file, kMaxTileMaps, freeTileMaps)) {
    return false;
  }

  SlotArray<DynamicObject> dynamicObjects{kDynamicCapacity, kDynamicCapacity};
  SlotArray<StaticCollisionCircle> staticCircles{kStaticCapacity, kStaticCapacity};
  SlotArray<StaticCollisionLineSegment> staticSegments{kStaticCapacity, kStaticCapacity};
  SlotArray<TileMap> tileMaps{kTileMapCapacity, kTileMapCapacity};
  auto anyPlace = [](const auto&, std::uint32_t) { return true; };

  // An object's own slot field must agree with where it is stored: hit
  // records name objects by it.
  if (!LoadSlots(
          file, kMaxDynamicObjects, kDynamicCapacity, freeDynamic, kMinDynamicRecord, dynamicObjects,
          [] { return std::make_unique<DynamicObject>(DynamicObject::LoadTag()); },
          [](const DynamicObject& object, std::uint32_t slot) { return object.GetSlot() == slot; })) {
    return false;
  }
  if (!LoadSlots(
          file, kMaxStaticCircles, kStaticCapacity, freeCircles, StaticCollisionCircle::kStreamSize, staticCircles,
          [] { return std::make_unique<StaticCollisionCircle>(); }, anyPlace)) {
    return false;
  }
  if (!LoadSlots(
          file, kMaxStaticLineSegments, kStaticCapacity, freeSegments, StaticCollisionLineSegment::kStreamSize,
          staticSegments, [] { return std::make_unique<StaticCollisionLineSegment>(); }, anyPlace)) {
    return false;
  }
  if (!LoadSlots(
          file, kMaxTileMaps, kTileMapCapacity, freeTileMaps, TileMap::kMinStreamSize, tileMaps,
          [] { return std::make_unique<TileMap>(); },
          [](TileMap& map, std::uint32_t slot) {
            map.slot = slot;
            return true;
          })) {
    return false;
  }

  const std::uint8_t counter = Core::ReadU8(file);
  const std::uint8_t index = Core::ReadU8(file);
  HvxRect rectangle;
  if (!rectangle.Load(file)) return false;
  const Math::Vector2D point = Math::ReadVector2D(file);
  LayerPartition partition;
  if (file.Failed() || !partition.Load(file)) return false;

  dynamicObjects_ = std::move(dynamicObjects);
  staticCircles_ = std::move(staticCircles);
  staticSegments_ = std::move(staticSegments);
  testedKnown_ = false;  // flags as streamed
  tileMaps_ = std::move(tileMaps);
  freeDynamic_ = std::move(freeDynamic);
  freeCircles_ = std::move(freeCircles);
  freeSegments_ = std::move(freeSegments);
  freeTileMaps_ = std::move(freeTileMaps);
  index_ = index;
  reservedRectangle_ = rectangle;
  reservedPoint_ = point;
  partition_ = std::move(partition);
  layerCounter = counter;
  return true;
}

}  // namespace Collision2D

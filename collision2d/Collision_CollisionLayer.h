#pragma once
// One collision world inside the engine: the dynamic objects, static
// circles, static line segments and tile maps of one game layer in slot
// arrays, a uniform grid over them, and the per-frame pass that updates the
// dynamic objects, pairs those that share a cell, runs the narrow phase,
// tests them against statics and tile maps and finally makes their new pose
// the old one. Objects of different layers never meet.
//
// Slot 0 of every array is never used, so each slot count counts it too.
// Slots are never compacted; removed dynamic slots are handed out again
// first-in first-out.

#include <cstdint>
#include <memory>
#include <vector>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_LayerPartition.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class PassTests;

// Owned objects by slot, with the logical capacity the stream records: it
// grows by a fixed step once the slot count reaches it.
template <class T>
class SlotArray {
public:
  SlotArray(std::int32_t initialCapacity, std::int32_t growth)
      : slots_(1), capacity_(initialCapacity), growth_(growth) {}

  std::uint32_t Count() const { return static_cast<std::uint32_t>(slots_.size()); }
  std::int32_t Capacity() const { return capacity_; }
  // Null for slot 0, empty slots and slots past the count.
  T* Get(std::uint32_t slot) const { return slot != 0 && slot < slots_.size() ? slots_[slot].get() : nullptr; }

  // Stores at slot = count and raises the count.
  std::uint32_t Append(std::unique_ptr<T> object) {
    slots_.push_back(std::move(object));
    if (static_cast<std::int64_t>(slots_.size()) >= capacity_) capacity_ += growth_;
    return Count() - 1;
  }
  void Put(std::uint32_t slot, std::unique_ptr<T> object) { slots_[slot] = std::move(object); }
  std::unique_ptr<T> Take(std::uint32_t slot) { return std::move(slots_[slot]); }
  // Count 1, the initial capacity.
  void Reset(std::int32_t initialCapacity) {
    slots_.clear();
    slots_.resize(1);
    capacity_ = initialCapacity;
  }
  // The shape a stream describes: count slots, all empty.
  void Shape(std::uint32_t count, std::int32_t capacity) {
    slots_.clear();
    slots_.resize(count);
    capacity_ = capacity;
  }

private:
  std::vector<std::unique_ptr<T>> slots_;
  std::int32_t capacity_;
  std::int32_t growth_;
};

class CollisionLayer : public ScriptSlots, public Core::Base {
public:
  static constexpr std::int32_t kDynamicCapacity = 25;
  static constexpr std::int32_t kStaticCapacity = 10;
  static constexpr std::int32_t kTileMapCapacity = 10;
  // Smallest layer record: four empty free lists, four slot arrays with only
  // slot 0, the two index bytes, the reserved rectangle and point, an empty
  // grid.
  static constexpr std::uint32_t kMinStreamSize = 4 * 4 + 4 * 8 + 2 + 16 + 8 + 28;

  // Selects the constructor a Load follows: no index taken, empty grid.
  struct LoadTag {};

  // Takes its index from the layer counter (which then advances, wrapping
  // at 256) and starts with the default grid.
  CollisionLayer();
  explicit CollisionLayer(LoadTag);
  CollisionLayer(const CollisionLayer&) = delete;
  CollisionLayer& operator=(const CollisionLayer&) = delete;
  virtual ~CollisionLayer();

  // The index byte the next default-constructed layer takes.
  static std::uint8_t GetLayerCounter() { return layerCounter; }
  static void SetLayerCounter(std::uint8_t value) { layerCounter = value; }

  // Stores an object by its kind and answers its collision id. The layer
  // owns the object when the id is non-zero; 0 (kind not storable, or the
  // kind's id range is full) leaves it with the caller. position may be
  // null to keep the object's own.
  std::uint32_t AddObject(MainCollisionObject* object, const Math::Vector2D* position);
  // Copies the object a code names into a new slot; 0 when it names none.
  std::uint32_t CloneObject(std::uint32_t code, const Math::Vector2D* position, OwnerValue owner);
  // Deletes the object in a slot; empty slots are ignored.
  void RemoveObject(CollisionKind kind, std::uint32_t slot);
  // Deletes every static circle and segment and forgets them in the grid.
  void DeleteStaticObjects();
  // A fresh grid; statics added before are not entered again.
  void SetPartition(const Math::Vector2D& origin, std::int32_t width, std::int32_t height, std::int32_t rows,
                    std::int32_t columns, std::int32_t cellSize);

  // The per-frame pass; dt reaches the tile maps only.
  void Update(float dt);

  void Save(Core::File& file) const;
  // Replaces the layer and the layer counter with what the stream holds,
  // or leaves both untouched and fails.
  bool Load(Core::File& file);

  // Slot counts including slot 0.
  std::uint32_t GetLineSegmentsNumber() const { return staticSegments_.Count(); }
  std::uint32_t GetCirclesNumber() const { return staticCircles_.Count(); }
  std::uint32_t GetDynamicObjectsNumber() const { return dynamicObjects_.Count(); }
  std::uint32_t GetTileMapsNumber() const { return tileMaps_.Count(); }
  std::uint8_t GetIndex() const { return index_; }

  // Null for empty or unknown slots.
  DynamicObject* GetDynamicObject(std::uint32_t slot) const { return dynamicObjects_.Get(slot); }
  StaticCollisionCircle* GetStaticCircle(std::uint32_t slot) const { return staticCircles_.Get(slot); }
  StaticCollisionLineSegment* GetStaticLineSegment(std::uint32_t slot) const { return staticSegments_.Get(slot); }
  TileMap* GetTileMap(std::uint32_t slot) const { return tileMaps_.Get(slot); }
  MainCollisionObject* GetObject(CollisionKind kind, std::uint32_t slot) const;

  const LayerPartition& GetPartition() const { return partition_; }
  const std::vector<std::uint32_t>& GetFreeDynamicSlots() const { return freeDynamic_; }

  // Replaces the narrow-phase calls of the pass (null: the real ones).
  void SetPassTests(PassTests* tests);

private:
  std::uint32_t Id(std::uint32_t base, std::uint32_t slot, std::uint8_t z) const {
    return MakeCollisionId(base + slot, index_, z);
  }
  std::uint32_t StoreDynamicObject(std::unique_ptr<DynamicObject> object);
  void InsertStaticCircle(const StaticCollisionCircle& circle, std::uint32_t slot);
  void InsertStaticLineSegment(const StaticCollisionLineSegment& segment, std::uint32_t slot);

  // Pass steps.
  void PlaceDynamicObjects();
  void ScheduleCandidates();
  void RunPairTests();
  void TestStaticsAndTileMaps();
  void TestStatics(DynamicObject& object);

  SlotArray<DynamicObject> dynamicObjects_{kDynamicCapacity, kDynamicCapacity};
  SlotArray<StaticCollisionCircle> staticCircles_{kStaticCapacity, kStaticCapacity};
  SlotArray<StaticCollisionLineSegment> staticSegments_{kStaticCapacity, kStaticCapacity};
  SlotArray<TileMap> tileMaps_{kTileMapCapacity, kTileMapCapacity};
  // Empty slots by kind. Only the dynamic list hands slots out again;
  // removed statics and tile maps are listed so that the stream can name
  // their empty slots.
  std::vector<std::uint32_t> freeDynamic_;
  std::vector<std::uint32_t> freeCircles_;
  std::vector<std::uint32_t> freeSegments_;
  std::vector<std::uint32_t> freeTileMaps_;
  std::uint8_t index_ = 0;
  HvxRect reservedRectangle_;   // streamed, not used
  Math::Vector2D reservedPoint_;  // streamed, not used
  LayerPartition partition_;
  PassTests* passTests_;
  // The statics whose tested flag the last TestStatics set, so the next
  // one resets just those. Until testedKnown_ holds (a static was added,
  // the statics were deleted or the layer was loaded), flags may be set
  // that the lists miss, and every static is reset once.
  std::vector<std::uint32_t> testedCircles_;
  std::vector<std::uint32_t> testedSegments_;
  bool testedKnown_ = false;

  static inline std::uint8_t layerCounter = 0;
};

}  // namespace Collision2D

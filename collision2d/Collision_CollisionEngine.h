#pragma once
// The collision world of a game: its collision layers, the routing of
// collision ids to the objects they name, the per-frame pass over all
// layers and the collision part of a saved game.
//
// An id is split into layer byte, Z byte and code; the code's range picks
// the kind and the slot. Ids that name nothing (a code equal to a kind base,
// a reserved range, a layer or slot that does not exist, an empty slot)
// make setters do nothing and getters answer null, 0 or a zero rectangle.

#include <cstdint>
#include <memory>
#include <vector>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_CollisionResults.h"
#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class CollisionEngine : public ScriptSlots {
public:
  // Layer indices are one byte.
  static constexpr std::uint32_t kMaxLayers = 256;
  static constexpr std::int32_t kMinimumCellSize = 50;

  CollisionEngine() = default;
  CollisionEngine(const CollisionEngine&) = delete;
  CollisionEngine& operator=(const CollisionEngine&) = delete;
  virtual ~CollisionEngine();

  // Appends a default layer; answers its index.
  std::uint32_t CreateLayer();
  // Rebuilds a layer's grid with cells of at least kMinimumCellSize,
  // height / cell + 1 rows and width / cell + 1 columns.
  void SetLayerPartition(std::uint8_t layerIndex, const Math::Vector2D& origin, std::int32_t width,
                         std::int32_t height, std::int32_t cellSize);
  // 0 when there is no such layer; see CollisionLayer::AddObject for
  // ownership.
  std::uint32_t AddObject(MainCollisionObject* object, std::uint8_t layerIndex, const Math::Vector2D* position);
  std::uint32_t CloneObject(std::uint32_t id, const Math::Vector2D* position, OwnerValue owner);
  void RemoveObject(std::uint32_t id);
  void DeleteStaticObjects(std::uint8_t layerIndex);

  CollisionResults* GetCollisionResults(std::uint32_t id) const;
  // Any hit of a dynamic object in the last pass.
  bool ObjectInCollision(std::uint32_t id) const;
  MainCollisionObject* GetCollisionObject(std::uint32_t id) const;

  void SetObjectPosition(std::uint32_t id, const Math::Vector2D& point);
  void SetObjectOldPosition(std::uint32_t id, const Math::Vector2D& point);
  void SetObjectOrientation(std::uint32_t id, float degrees);
  void SetObjectOldOrientation(std::uint32_t id, float degrees);
  void SetObjectCenter(std::uint32_t id, const Math::Vector2D& centre);
  // Answers the id given, or 0 for one whose code names no kind.
  std::uint32_t SetObjectZCollision(std::uint32_t id, std::uint8_t z);
  void SetObjectBoundingRectangle(std::uint32_t id, const HvxRect& rectangle);
  HvxRect GetObjectBoundingRectangle(std::uint32_t id) const;
  HvxRect GetCurrentObjectBoundingRectangle(std::uint32_t id) const;

  // Every layer's pass, in index order.
  void Update(float dt);
  // No layers; the layer counter and the static and tile-map serial
  // counters start over.
  void Clear();

  void Save(Core::File& file) const;
  // Appends the layers the stream holds. On failure nothing is appended and
  // the process-wide values a load touches are put back.
  bool Load(Core::File& file);

  std::uint32_t GetLayerCount() const { return static_cast<std::uint32_t>(layers_.size()); }
  CollisionLayer* GetLayer(std::uint32_t index) const {
    return index < layers_.size() ? layers_[index].get() : nullptr;
  }

private:
  struct Target {
    CollisionLayer* layer = nullptr;
    CollisionKind kind = kKindUnset;
    std::uint32_t slot = 0;
  };
  // False when the id's code names no kind; layer stays null when the layer
  // does not exist.
  bool Resolve(std::uint32_t id, Target& target) const;
  DynamicObject* FindDynamicObject(std::uint32_t id) const;
  TileMap* FindTileMap(std::uint32_t id) const;

  std::vector<std::unique_ptr<CollisionLayer>> layers_;
};

}  // namespace Collision2D

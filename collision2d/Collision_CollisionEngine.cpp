/*
 * Owns the collision layers and turns each call that carries an id into a call on the object the
 * id names. Resolve splits the id, and the Find helpers narrow the result to one kind, so an id of
 * another kind falls through without effect. Layers are addressed by their position in layers_,
 * while the counters that number layers, statics and tile maps are process-wide. Clear restarts
 * them, and Load puts them back when it fails. Create layers and set their grid before adding
 * static shapes, since those are entered into cells as they are added.
 */
#include "collision2d/Collision_CollisionEngine.h"

#include <utility>

#include "collision2d/Collision_StaticPrimitives.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"

namespace Collision2D {

// Going through Clear also restarts the process-wide counters, so layers created afterwards number
// themselves from 0.
CollisionEngine::~CollisionEngine() { Clear(); }

std::uint32_t CollisionEngine::CreateLayer() {
  layers_.push_back(std::make_unique<CollisionLayer>());
  // The answer is the position in layers_. The layer numbers itself from its own static counter,
  // so the two agree only while both start from 0 together.
  return static_cast<std::uint32_t>(layers_.size() - 1);
}

void CollisionEngine::SetLayerPartition(std::uint8_t layerIndex, const Math::Vector2D& origin, std::int32_t width,
                                        std::int32_t height, std::int32_t cellSize) {
  CollisionLayer* layer = GetLayer(layerIndex);
  if (!layer) return;
  // The clamp precedes the divisions, so a zero or negative size never reaches them. A 640 by 480
  // area with cell size 30 is built with 50: 480 / 50 + 1 = 10 rows and 640 / 50 + 1 = 13 columns.
  // The extra one covers the remainder that integer division drops.
  if (cellSize < kMinimumCellSize) cellSize = kMinimumCellSize;
  layer->SetPartition(origin, width, height, height / cellSize + 1, width / cellSize + 1, cellSize);
}

std::uint32_t CollisionEngine::AddObject(MainCollisionObject* object, std::uint8_t layerIndex,
                                         const Math::Vector2D* position) {
  CollisionLayer* layer = GetLayer(layerIndex);
  return layer ? layer->AddObject(object, position) : 0;
}

bool CollisionEngine::Resolve(std::uint32_t id, Target& target) const {
  std::uint32_t code = 0;
  std::uint8_t layerIndex = 0, z = 0;
  // The Z byte is split off but not compared, so an id still finds its object after
  // SetObjectZCollision changed the Z. Id 16917828 is layer 1, Z 2 and code 9540, which is dynamic
  // slot 5.
  SplitCollisionId(id, code, layerIndex, z);
  if (!ResolveCollisionCode(code, target.kind, target.slot)) return false;
  // Ids may be stale or come from scripts; a layer that does not exist
  // names nothing.
  target.layer = GetLayer(layerIndex);
  return true;
}

DynamicObject* CollisionEngine::FindDynamicObject(std::uint32_t id) const {
  Target target;
  // The kind test matters because slots are numbered per kind: slot 5 can exist as a dynamic
  // object and as a tile map at once.
  if (!Resolve(id, target) || !target.layer || target.kind != kKindDynamicObject) return nullptr;
  return target.layer->GetDynamicObject(target.slot);
}

TileMap* CollisionEngine::FindTileMap(std::uint32_t id) const {
  Target target;
  if (!Resolve(id, target) || !target.layer || target.kind != kKindTileMap) return nullptr;
  return target.layer->GetTileMap(target.slot);
}

std::uint32_t CollisionEngine::CloneObject(std::uint32_t id, const Math::Vector2D* position, OwnerValue owner) {
  Target target;
  if (!Resolve(id, target) || !target.layer) return 0;
  // The layer decodes the code again by itself. The layer and Z bytes must be cut off, or they
  // would push the value into the top range, that of dynamic objects.
  return target.layer->CloneObject(id & 0xFFFFu, position, owner);
}

void CollisionEngine::RemoveObject(std::uint32_t id) {
  Target target;
  if (Resolve(id, target) && target.layer) target.layer->RemoveObject(target.kind, target.slot);
}

void CollisionEngine::DeleteStaticObjects(std::uint8_t layerIndex) {
  if (CollisionLayer* layer = GetLayer(layerIndex)) layer->DeleteStaticObjects();
}

CollisionResults* CollisionEngine::GetCollisionResults(std::uint32_t id) const {
  DynamicObject* object = FindDynamicObject(id);
  return object ? object->GetCollisionResults() : nullptr;
}

bool CollisionEngine::ObjectInCollision(std::uint32_t id) const {
  DynamicObject* object = FindDynamicObject(id);
  return object && object->GetCollisionResults()->HasHits();
}

MainCollisionObject* CollisionEngine::GetCollisionObject(std::uint32_t id) const {
  Target target;
  if (!Resolve(id, target) || !target.layer) return nullptr;
  return target.layer->GetObject(target.kind, target.slot);
}

void CollisionEngine::SetObjectPosition(std::uint32_t id, const Math::Vector2D& point) {
  // An id has one kind, so at most one branch runs. Static circles and segments match neither and
  // keep their place; their cells were chosen when they were added.
  if (DynamicObject* object = FindDynamicObject(id)) {
    object->SetPosition(point);
  } else if (TileMap* map = FindTileMap(id)) {
    map->SetPosition(point);
  }
}

void CollisionEngine::SetObjectOldPosition(std::uint32_t id, const Math::Vector2D& point) {
  if (DynamicObject* object = FindDynamicObject(id)) object->SetOldPosition(point);
}

void CollisionEngine::SetObjectOrientation(std::uint32_t id, float degrees) {
  if (DynamicObject* object = FindDynamicObject(id)) object->SetOrientation(degrees);
}

void CollisionEngine::SetObjectOldOrientation(std::uint32_t id, float degrees) {
  if (DynamicObject* object = FindDynamicObject(id)) object->SetOldOrientation(degrees);
}

void CollisionEngine::SetObjectCenter(std::uint32_t id, const Math::Vector2D& centre) {
  if (DynamicObject* object = FindDynamicObject(id)) {
    object->SetCenter(centre);
  } else if (TileMap* map = FindTileMap(id)) {
    map->SetCenter(centre);
  }
}

std::uint32_t CollisionEngine::SetObjectZCollision(std::uint32_t id, std::uint8_t z) {
  Target target;
  if (!Resolve(id, target)) return 0;
  // 0 is kept for codes that name no kind; with a missing layer the id is still answered, though
  // nothing was changed.
  if (!target.layer) return id;
  switch (target.kind) {
    case kKindDynamicObject:
      if (DynamicObject* object = target.layer->GetDynamicObject(target.slot)) object->SetZCollision(z);
      break;
    case kKindStaticCircle:
      if (StaticCollisionCircle* circle = target.layer->GetStaticCircle(target.slot)) circle->SetZCollision(z);
      break;
    case kKindStaticLineSegment:
      if (StaticCollisionLineSegment* segment = target.layer->GetStaticLineSegment(target.slot)) {
        segment->SetZCollision(z);
      }
      break;
    case kKindTileMap:
      if (TileMap* map = target.layer->GetTileMap(target.slot)) map->SetZCollision(z);
      break;
    default:
      break;
  }
  return id;
}

void CollisionEngine::SetObjectBoundingRectangle(std::uint32_t id, const HvxRect& rectangle) {
  if (DynamicObject* object = FindDynamicObject(id)) {
    object->localBoundingRectangle = rectangle;
  } else if (TileMap* map = FindTileMap(id)) {
    map->SetBoundingRectangle(rectangle);
  }
}

HvxRect CollisionEngine::GetObjectBoundingRectangle(std::uint32_t id) const {
  HvxRect out;
  if (DynamicObject* object = FindDynamicObject(id)) {
    out = object->localBoundingRectangle;
  } else if (TileMap* map = FindTileMap(id)) {
    map->GetBoundingRectangle(out);
  }
  return out;
}

HvxRect CollisionEngine::GetCurrentObjectBoundingRectangle(std::uint32_t id) const {
  HvxRect out;
  if (DynamicObject* object = FindDynamicObject(id)) {
    object->GetCurrentBoundingRectangle(out);
  } else if (TileMap* map = FindTileMap(id)) {
    map->GetCurrentBoundingRectangle(out);
  }
  return out;
}

void CollisionEngine::Update(float dt) {
  for (auto& layer : layers_) layer->Update(dt);
}

void CollisionEngine::Clear() {
  layers_.clear();
  CollisionLayer::SetLayerCounter(0);
  StaticCollisionCircle::ResetSerialCounter();
  StaticCollisionLineSegment::ResetSerialCounter();
  TileMap::ResetIdCounter();
}

void CollisionEngine::Save(Core::File& file) const {
  Core::WriteU32(file, static_cast<std::uint32_t>(layers_.size()));
  for (const auto& layer : layers_) layer->Save(file);
}

bool CollisionEngine::Load(Core::File& file) {
  const std::int32_t count = Core::ReadI32(file);
  if (file.Failed()) return false;
  if (count < 1) return true;  // no layers: nothing more is read
  // Both limits are tested before anything is reserved. 256 layers pass and 257 do not, and the
  // product is 64 bits wide so it cannot wrap before it is compared with the bytes left.
  if (static_cast<std::uint32_t>(count) > kMaxLayers ||
      static_cast<std::uint64_t>(count) * CollisionLayer::kMinStreamSize > file.Remaining()) {
    file.SetFailed();
    return false;
  }

  // Loading records moves process-wide values (the sub-step bound and the
  // serial counters); a failed load puts them back.
  const std::int32_t maximumSteps = MaximumInterpolationValue;
  const std::uint32_t circleCounter = StaticCollisionCircle::GetSerialCounter();
  const std::uint32_t segmentCounter = StaticCollisionLineSegment::GetSerialCounter();
  const std::uint32_t tileMapCounter = TileMap::GetIdCounter();
  const std::uint8_t layerCounter = CollisionLayer::GetLayerCounter();

  std::vector<std::unique_ptr<CollisionLayer>> loaded;
  loaded.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    // LoadTag picks the constructor that neither builds the default grid nor takes a number from
    // the layer counter.
    auto layer = std::make_unique<CollisionLayer>(CollisionLayer::LoadTag());
    if (!layer->Load(file)) {
      // Marks the stream as failed whatever made the layer refuse, so later readers see it too.
      // Layers read before this one are destroyed with the local list.
      file.SetFailed();
      MaximumInterpolationValue = maximumSteps;
      StaticCollisionCircle::SetSerialCounter(circleCounter);
      StaticCollisionLineSegment::SetSerialCounter(segmentCounter);
      TileMap::SetIdCounter(tileMapCounter);
      CollisionLayer::SetLayerCounter(layerCounter);
      return false;
    }
    loaded.push_back(std::move(layer));
  }
  for (auto& layer : loaded) layers_.push_back(std::move(layer));
  return true;
}

}  // namespace Collision2D

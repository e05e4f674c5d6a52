/*
 * Keeps a layer's game objects, drives them through the frame, and passes static collision shapes
 * on to the collision engine. A new object goes at once into the name lists and a waiting list;
 * InternalUpdate later gives it its scene node and its place in the map by id. Removal runs the
 * same way: the name entry goes at once, the rest at the next InternalUpdate. Because of this
 * delay, objects can add and remove others while the map is being walked. Collision calls go
 * through the layer index got at construction or read by Load. The debug views of shapes and grid
 * are themselves filed as ordinary local objects.
 */
#include "halvex/Halvex_Layer.h"

#include "halvex/script/Halvex_ScriptBinding.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <utility>
#include <set>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "core/Core_File.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_NetLink.h"
#include "halvex/Halvex_Line.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_StaticCollisionReader.h"
#include "halvex/Internal_StreamValues.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Matrix4x4.h"
#include "pal/PAL_OutsideFile.h"
#include "pal/PAL_System.h"

namespace Halvex {

HVX_REGISTER_CLASS(Layer, "Halvex::Layer")

namespace {

// Far more than the largest stage's walls take (a few thousand lines).
constexpr std::uint64_t kMaxStaticCollisionFileBytes = std::uint64_t{16} << 20;

// Asked anew at each use and may be null, so the callers test it and go on without collision.
Collision2D::CollisionEngine* Collision() { return Internal::Engines().collision; }

// Drops every entry of the object, not just the first, comparing by address. The list must have
// its own remove_if member, and dropping an entry also drops its count on the object.
template <class List>
void EraseAll(List& list, GameObject* object) {
  list.remove_if([object](const Core::SmartPtr<GameObject>& entry) { return entry.Get() == object; });
}

}  // namespace

// Asks the collision engine for no layer, unlike the constructor below; Load later puts the
// recorded index in place.
Layer::Layer() : node_(new (__FILE__, __LINE__) Engine::TransformationGroup()) { UpdateTransformation(); }

Layer::Layer(float zOrder) : node_(new (__FILE__, __LINE__) Engine::TransformationGroup()), zOrder_(zOrder) {
  // Without an engine the index keeps its initial value. The engine's answer is narrowed to 8
  // bits, the width in which Save writes it.
  if (Collision2D::CollisionEngine* engine = Collision()) {
    collisionLayerIndex_ = static_cast<std::uint8_t>(engine->CreateLayer());
  }
  UpdateTransformation();
}

Layer::~Layer() {
  // Has to come before the lists are cleared, since it walks the registered objects. It does
  // nothing when the resources were already released.
  ReleaseResources();
  // Objects filed but never registered would otherwise keep pointing here.
  for (const ObjectRef& object : pendingAdditions_) {
    if (object->GetLayer() == this) object->SetLayer(nullptr);
  }
  // Reaches registered objects as well, since these stay in their name list until they are
  // detached. The test on the layer leaves alone an object that points to another one.
  for (const auto& [name, list] : objectsByName_) {
    for (const ObjectRef& object : list) {
      if (object->GetLayer() == this) object->SetLayer(nullptr);
    }
  }
  collisionLineViews_.clear();
  collisionCircleViews_.clear();
  partitionViews_.clear();
  objectsByName_.clear();
  objects_.clear();
  pendingAdditions_.clear();
  pendingRemovals_.clear();
  node_.Reset();
}

int Layer::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Layer"); }

// Does nothing here. InternalUpdate calls it once the waiting additions and removals are done and
// before the objects' own updates.
void Layer::Update(float dt) { (void)dt; }

// ---- Settings --------------------------------------------------------------------------

void Layer::SetZOrder(float zOrder) {
  zOrder_ = zOrder;
  UpdateTransformation();
}

void Layer::SetScale(float x, float y) {
  scale_[0] = x;
  scale_[1] = y;
  UpdateTransformation();
}

void Layer::SetRotation(float degrees) {
  rotation_ = degrees;
  UpdateTransformation();
}

void Layer::UpdateTransformation() {
  // Rebuilt whole from the stored fields, so the setters may be called in any order with the same
  // result. The z order enters as the shift along z, and the z scale stays 1.
  node_->SetTransformation(Math::TranslationMatrix(0.0f, 0.0f, zOrder_) * Math::RotationMatrixZ(rotation_) *
                           Math::ScaleMatrix(scale_[0], scale_[1], 1.0f));
}

// ---- Registries ------------------------------------------------------------------------

void Layer::AddGameObject(GameObject* object, bool network, HvxPlayer* owner) {
  // An object that already has a layer is refused, so it must leave its old one before it can join
  // here.
  if (!object || object->GetLayer() || object->IsDestroyed()) return;
  // Holds a count until the lists below take their own. An object that nobody else counts goes
  // away on return if the network refuses it.
  Core::SmartPtr<GameObject> keep(object);
  const std::uint32_t collisionId = object->GetCollisionId();
  if (Collision2D::CollisionEngine* engine = Collision()) {
    // Gives the collision engine the object's present pose before its old pose is reset below; the
    // order matters.
    engine->SetObjectPosition(collisionId, object->GetPosition());
    engine->SetObjectOrientation(collisionId, object->GetRotationAngle());
    // The first pass must see no motion from wherever the object was made.
    const std::uint32_t code = collisionId & 0xFFFFu;
    // The low 16 bits of the id tell the kind: codes above the base are dynamic objects, and the
    // rest is the slot. Base + 3, for example, is slot 3; the base itself names no slot.
    if (code > Collision2D::kDynamicObjectBase) {
      if (Collision2D::CollisionLayer* layer = engine->GetLayer(collisionLayerIndex_)) {
        if (Collision2D::DynamicObject* dynamic = layer->GetDynamicObject(code - Collision2D::kDynamicObjectBase)) {
          dynamic->ResetOldPose();
        }
      }
    }
  }
  if (network) {
    NetLink* net = Internal::Engines().network;
    // Registration with the network comes before filing, so a refused object enters no list and
    // gets no layer.
    if (!net || !net->AddNetObject(keep, index_, owner)) return;
  }
  InsertGameObject(object);
}

void Layer::InsertGameObject(GameObject* object) {
  if (!object) return;
  // Makes none of AddGameObject's checks, so the caller answers for them. From here the object is
  // found by name, but FindGameObject knows it only after the next InternalUpdate.
  object->SetLayer(this);
  pendingAdditions_.push_back(object);
  objectsByName_[object->GetName()].push_back(object);
}

GameObject* Layer::AddNetworkGameObject(const Core::String& baseName, HvxPlayer* owner) {
  NetLink* net = Internal::Engines().network;
  // Only the server of a running network game creates such objects; elsewhere the call gives null.
  if (!net || !net->IsNetworkGame() || !net->IsServer()) return nullptr;
  GameObject* base = net->FindBaseNetObject(baseName);
  if (!base) return nullptr;
  Core::SmartPtr<GameObject> clone = dynamic_cast<GameObject*>(base->Clone());
  if (!clone) return nullptr;
  // Must be set before the clone is added, because AddGameObject hands it to the network link.
  clone->SetNetworkBaseName(base->GetNetworkBaseName());
  // Returns nothing, so success is read from the clone's layer afterwards.
  AddGameObject(clone.Get(), true, owner);
  // Only a filed clone survives; the layer holds it from here on.
  return clone->GetLayer() == this ? clone.Get() : nullptr;
}

void Layer::RemoveGameObject(GameObject* object) {
  // Only the layer that holds the object may remove it; for another layer the call does nothing.
  if (!object || object->GetLayer() != this || object->IsDestroyed()) return;
  if (object->IsNetworkObject()) {
    NetLink* net = Internal::Engines().network;
    if (!net || !net->IsServer()) return;
    // A network object goes only on the server and only once the link has agreed; otherwise it
    // stays fully registered here.
    if (!net->RemoveNetObject(Core::SmartPtr<GameObject>(object))) return;
  }
  DetachGameObject(object);
}

void Layer::DetachGameObject(GameObject* object) {
  if (!object) return;
  // A second removal before the next update would end the object twice.
  for (const ObjectRef& pending : pendingRemovals_) {
    if (pending.Get() == object) return;
  }
  // The object stays in the map by id until the next InternalUpdate, so this frame's later passes
  // still reach it and FindGameObject still returns it.
  pendingRemovals_.push_back(object);
  auto entry = objectsByName_.find(object->GetName());
  // Relies on the object being listed under its present name, which RenameGameObject keeps true. A
  // list that becomes empty stays in the map, and Save writes it with a count of 0.
  if (entry != objectsByName_.end()) EraseAll(entry->second, object);
}

void Layer::RenameGameObject(GameObject* object, const Core::String& oldName, const Core::String& newName) {
  if (!object) return;
  // Erasing the old entry could drop the last count on the object before the new entry takes one.
  Core::SmartPtr<GameObject> keep(object);
  auto entry = objectsByName_.find(oldName);
  if (entry != objectsByName_.end()) EraseAll(entry->second, object);
  // Creates the list if the name is new and puts the object at its end.
  objectsByName_[newName].push_back(object);
}

void Layer::GetGameObjects(std::vector<GameObject*>& out) const {
  // Gives registered objects only: those waiting to join are missing, while those waiting to leave
  // are still included. The pointers carry no count.
  out.clear();
  out.reserve(objects_.size());
  for (const auto& [id, object] : objects_) out.push_back(object.Get());
}

void Layer::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const {
  out.clear();
  AppendGameObjectsByName(name, out);
}

void Layer::AppendGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const {
  // A lookup that does not insert, so asking for an unknown name leaves no empty list behind.
  // Objects not yet registered are found too, and what the caller already has in the output is
  // kept.
  auto entry = objectsByName_.find(name);
  if (entry == objectsByName_.end()) return;
  for (const ObjectRef& object : entry->second) out.push_back(object.Get());
}

GameObject* Layer::FindGameObject(std::uint32_t id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.Get();
}

// ---- Per-frame stages ---------------------------------------------------------------------

void Layer::InternalUpdate(float dt) {
  // By position, re-reading the length: an OnStart may file more objects,
  // which join in this same pass.
  for (std::size_t i = 0; i < pendingAdditions_.size(); ++i) {
    // A copy with its own count, since OnStart may lengthen the list and so move the entry a
    // reference would point to.
    ObjectRef object = pendingAdditions_[i];
    node_->AddChild(Core::SmartPtr<Engine::Node>(object->GetNode()));
    // Comes before OnStart, so an object can find itself by id there. A later object with the same
    // id replaces the earlier one.
    objects_[object->GetID()] = object;
    object->OnStart();
  }
  pendingAdditions_.clear();
  // Removals follow additions, so an object added and removed between two updates still gets
  // OnStart and then OnEnd. Removals asked for in an OnStart or OnEnd are carried out in this same
  // pass.
  for (std::size_t i = 0; i < pendingRemovals_.size(); ++i) {
    ObjectRef object = pendingRemovals_[i];
    node_->RemoveChild(Core::SmartPtr<Engine::Node>(object->GetNode()));
    auto it = objects_.find(object->GetID());
    // Erases the entry only if it is still this object's, as another may have been registered
    // under the same id.
    if (it != objects_.end() && it->second.Get() == object.Get()) objects_.erase(it);
    // The object is already out of the map and the scene here; the local count keeps it alive
    // through both calls.
    object->OnEnd();
    object->ReleaseResources();
  }
  pendingRemovals_.clear();
  Update(dt);
  // Adding or removing objects from these calls only touches the waiting lists and name lists, so
  // the map does not change under the loop.
  for (const auto& [id, object] : objects_) object->InternalUpdate(dt);
}

void Layer::UpdatePass2(float dt) {
  for (const auto& [id, object] : objects_) {
    // Network replicas are left out of this pass and the third, though InternalUpdate does update
    // them.
    if (!object->IsNetworkReplica()) object->UpdatePass2(dt);
  }
}

void Layer::UpdatePass3(float dt) {
  for (const auto& [id, object] : objects_) {
    if (!object->IsNetworkReplica()) object->UpdatePass3(dt);
  }
}

void Layer::UpdateNodes() {
  // Replicas are included here, unlike in passes 2 and 3.
  for (const auto& [id, object] : objects_) object->UpdateTransformation();
}

void Layer::EndGameObjects() {
  // Only registered objects are told. Those still waiting to join have had no OnStart, and nothing
  // is unregistered here.
  for (const auto& [id, object] : objects_) object->OnEnd();
}

void Layer::ReleaseResources() {
  // The flag makes a second call do nothing, which the destructor counts on. Save records it, so a
  // layer loaded with it set skips this too.
  if (resourcesReleased_) return;
  for (const auto& [id, object] : objects_) object->ReleaseResources();
  if (Collision2D::CollisionEngine* engine = Collision()) engine->DeleteStaticObjects(collisionLayerIndex_);
  resourcesReleased_ = 1;
}

// ---- Collision ----------------------------------------------------------------------------

void Layer::SetCollisionProperties(const Math::Vector2D& origin, std::int32_t width, std::int32_t height,
                                   std::int32_t cellSize) {
  if (Collision2D::CollisionEngine* engine = Collision()) {
    engine->SetLayerPartition(collisionLayerIndex_, origin, width, height, cellSize);
  }
  // Kept even without an engine, since the grid views and Save work from these copies.
  collisionOrigin_ = origin;
  collisionWidth_ = width;
  collisionHeight_ = height;
  collisionCellSize_ = cellSize;
  // A grid on show was drawn from the old values, so it is built anew.
  if (visibleLayerPartition_) {
    ClearPartitionViews();
    BuildPartitionViews();
  }
}

void Layer::AddCollisionData(const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z, std::uint32_t userId) {
  Collision2D::CollisionEngine* engine = Collision();
  // Tested before anything is allocated, so no shape is left without an owner.
  if (!engine) return;
  auto* segment = new Collision2D::StaticCollisionLineSegment();
  segment->SetShape(new Math::LineSegment2D(a, b));
  segment->SetZCollision(z);
  segment->SetUserId(userId);
  const Math::Vector2D zero;
  // The layer keeps the segment only when it took it.
  if (engine->AddObject(segment, collisionLayerIndex_, &zero) == 0) delete segment;
}

void Layer::AddCollisionData(const Math::Vector2D& centre, float radius, std::uint8_t z, std::uint32_t userId) {
  Collision2D::CollisionEngine* engine = Collision();
  if (!engine) return;
  auto* circle = new Collision2D::StaticCollisionCircle();
  circle->SetShape(new Math::Circle2D(centre, radius));
  circle->SetZCollision(z);
  circle->SetUserId(userId);
  const Math::Vector2D zero;
  // As for segments, 0 means the circle was not taken and still belongs to this method.
  if (engine->AddObject(circle, collisionLayerIndex_, &zero) == 0) delete circle;
}

bool Layer::ReadInformation_StaticCollision(Core::String path) {
  const std::string resolved = PAL::ResolvePath(Core::ToStdString(path));
  std::string text, refusal;
  // A file above 16 << 20 = 16777216 bytes is refused outright, not cut short.
  if (!PAL::ReadOutsideFile(resolved, kMaxStaticCollisionFileBytes, text, PAL::OversizeFile::Refuse, &refusal)) {
    std::fprintf(stderr, "Static collision file %s\n", refusal.c_str());
    return false;
  }
  std::istringstream in(std::move(text));
  Internal::StaticCollisionSink sink;
  // Shapes go to the collision engine as they are read, not after the whole file has proved good.
  sink.segment = [this](const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z, std::uint32_t userId) {
    AddCollisionData(a, b, z, userId);
  };
  sink.circle = [this](const Math::Vector2D& centre, float radius, std::uint8_t z, std::uint32_t userId) {
    AddCollisionData(centre, radius, z, userId);
  };
  const Internal::StaticCollisionReport report = Internal::ReadStaticCollision(in, sink);
  if (!report.complete) {
    std::fprintf(stderr, "Static collision file \"%s\": %s; kept %u line segments and %u circles read before\n",
                 resolved.c_str(), report.error.c_str(), report.segments, report.circles);
  }
  // False does not mean that nothing was added: if the third record is bad, the two before it
  // stay.
  return report.complete;
}

// ---- Collision views -------------------------------------------------------------------------

void Layer::SetVisibleCollisionData(bool show) {
  // Set before the engine is asked, so the wish is kept even when there is no collision layer to
  // show.
  visibleCollisionData_ = show ? 1 : 0;
  if (!show) {
    // Destroying comes first, because clearing only drops this list's counts while the layer's
    // registries still hold the views.
    for (const auto& view : collisionCircleViews_) view->Destroy();
    collisionCircleViews_.clear();
    for (const auto& view : collisionLineViews_) view->Destroy();
    collisionLineViews_.clear();
    return;
  }
  Collision2D::CollisionEngine* engine = Collision();
  Collision2D::CollisionLayer* layer = engine ? engine->GetLayer(collisionLayerIndex_) : nullptr;
  if (!layer) return;
  // View k shows slot k. A slot emptied by a removal gets a hidden view of
  // nothing, so the views of the slots after it keep their numbers.
  for (std::uint32_t slot = static_cast<std::uint32_t>(collisionCircleViews_.size()) + 1;
       slot < layer->GetCirclesNumber(); ++slot) {
    // Slots count from 1, so the loop starts one past the views already made, and a repeated call
    // adds only the new ones. With 3 views and a circles number of 6, it makes views for slots 4
    // and 5.
    const Collision2D::StaticCollisionCircle* circle = layer->GetStaticCircle(slot);
    const Math::Circle2D* shape = circle ? circle->GetShape() : nullptr;
    Core::SmartPtr<Circle> view = new (__FILE__, __LINE__) Circle(shape ? shape->radius : 0.0f);
    collisionCircleViews_.push_back(view);
    if (shape) view->SetPosition(shape->center);
    view->SetVisible(shape != nullptr);
    view->SetModulationColor(collisionDataColor_);
    // Filed like any local object, so the view joins the scene at the next InternalUpdate and also
    // turns up in GetGameObjects.
    AddGameObject(view.Get(), false, nullptr);
  }
  for (std::uint32_t slot = static_cast<std::uint32_t>(collisionLineViews_.size()) + 1;
       slot < layer->GetLineSegmentsNumber(); ++slot) {
    // Line segments have slots of their own, numbered apart from the circles, which is why the two
    // view lists are separate.
    const Collision2D::StaticCollisionLineSegment* segment = layer->GetStaticLineSegment(slot);
    const Math::LineSegment2D* shape = segment ? segment->GetShape() : nullptr;
    Core::SmartPtr<Line> view = new (__FILE__, __LINE__)
        Line(shape ? shape->points[0] : Math::Vector2D(), shape ? shape->points[1] : Math::Vector2D());
    collisionLineViews_.push_back(view);
    view->SetVisible(shape != nullptr);
    view->SetModulationColor(collisionDataColor_);
    AddGameObject(view.Get(), false, nullptr);
  }
}

void Layer::SetCollisionDataColor(const Math::Color& color) {
  // Stored as well as applied, so views made later take the same colour.
  collisionDataColor_ = color;
  for (const auto& view : collisionCircleViews_) view->SetModulationColor(color);
  for (const auto& view : collisionLineViews_) view->SetModulationColor(color);
}

void Layer::SetVisibleLayerPartition(bool show) {
  // Asking for the present state does nothing; a grid already shown is redrawn through
  // SetCollisionProperties.
  if ((visibleLayerPartition_ != 0) == show) return;
  visibleLayerPartition_ = show ? 1 : 0;
  ClearPartitionViews();
  if (show) BuildPartitionViews();
}

void Layer::SetLayerPartitionColor(const Math::Color& color) {
  layerPartitionColor_ = color;
  for (const auto& view : partitionViews_) view->SetModulationColor(color);
}

void Layer::ClearPartitionViews() {
  for (const auto& view : partitionViews_) view->Destroy();
  partitionViews_.clear();
}

// The grid as the collision engine builds it from the stored properties:
// cells of at least its minimum size, height / cell + 1 rows and
// width / cell + 1 columns from the origin; one line per grid line.
void Layer::BuildPartitionViews() {
  // Worked in 64 bits, so that column count times cell size cannot overflow for a width near the
  // 32-bit limit.
  const std::int64_t cell = std::max<std::int64_t>(collisionCellSize_, Collision2D::CollisionEngine::kMinimumCellSize);
  // Negative sizes count as 0, which still leaves one row and one column. Height 100 and width 250
  // with cells of 100 (if the minimum allows that) give 1 + 1 = 2 rows and 2 + 1 = 3 columns.
  const std::int64_t rows = std::max<std::int64_t>(collisionHeight_, 0) / cell + 1;
  const std::int64_t columns = std::max<std::int64_t>(collisionWidth_, 0) / cell + 1;
  // A grid too fine to draw line by line is not drawn.
  if (rows + columns > 4096) return;
  const float left = collisionOrigin_.x;
  const float bottom = collisionOrigin_.y;
  // The edges lie on whole cells, so the grid reaches past the stated size: a width of 250 with
  // cells of 100 is drawn 300 wide.
  const float right = left + static_cast<float>(columns * cell);
  const float top = bottom + static_cast<float>(rows * cell);
  auto add = [this](const Math::Vector2D& a, const Math::Vector2D& b) {
    Core::SmartPtr<GameObject> view = new (__FILE__, __LINE__) Line(a, b);
    partitionViews_.push_back(view);
    view->SetModulationColor(layerPartitionColor_);
    AddGameObject(view.Get(), false, nullptr);
  };
  // Runs up to and including the row count, as 2 rows need 3 lines to close them.
  for (std::int64_t r = 0; r <= rows; ++r) {
    const float y = bottom + static_cast<float>(r * cell);
    add(Math::Vector2D(left, y), Math::Vector2D(right, y));
  }
  for (std::int64_t c = 0; c <= columns; ++c) {
    const float x = left + static_cast<float>(c * cell);
    add(Math::Vector2D(x, bottom), Math::Vector2D(x, top));
  }
}

// ---- Saved state -------------------------------------------------------------------------------

void Layer::GetHeldObjects(std::vector<GameObject*>& out) const {
  out.clear();
  // An object often sits in several containers, such as the id map and a name list; this set lets
  // it out once, at its first place.
  std::set<GameObject*> seen;
  auto keep = [&](GameObject* object) {
    if (object && seen.insert(object).second) out.push_back(object);
  };
  for (const auto& [id, object] : objects_) keep(object.Get());
  for (const auto& [name, list] : objectsByName_) {
    for (const ObjectRef& object : list) keep(object.Get());
  }
  for (const ObjectRef& object : pendingAdditions_) keep(object.Get());
  for (const ObjectRef& object : pendingRemovals_) keep(object.Get());
}

void Layer::Save(Core::File& file) {
  // The order and width of these writes are the record's format. Load reads the same sequence, so
  // a change here needs the same change there.
  file << name_;
  Core::WriteF32(file, zOrder_);
  Core::WriteF32(file, scale_[0]);
  Core::WriteF32(file, scale_[1]);
  Core::WriteF32(file, rotation_);
  Core::WriteU32(file, index_);
  Core::WriteU8(file, resourcesReleased_);
  Core::WriteU8(file, collisionLayerIndex_);
  Core::WriteU32(file, static_cast<std::uint32_t>(objectsByName_.size()));
  for (const auto& [name, list] : objectsByName_) {
    file << name;
    Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
    for (const ObjectRef& object : list) file.WriteObject(object.Get());
  }
  Core::WriteU32(file, static_cast<std::uint32_t>(objects_.size()));
  for (const auto& [id, object] : objects_) {
    // The id stands beside the object so that Load can file it without asking an object that may
    // be only partly read.
    Core::WriteU32(file, id);
    file.WriteObject(object.Get());
  }
  Core::WriteU32(file, static_cast<std::uint32_t>(pendingAdditions_.size()));
  for (const ObjectRef& object : pendingAdditions_) file.WriteObject(object.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(pendingRemovals_.size()));
  for (const ObjectRef& object : pendingRemovals_) file.WriteObject(object.Get());
  // Only the settings of the views are written; the view lists themselves are not.
  Core::WriteU8(file, visibleCollisionData_);
  Core::WriteU8(file, visibleLayerPartition_);
  Internal::WriteColor(file, collisionDataColor_);
  Internal::WriteColor(file, layerPartitionColor_);
  Internal::WriteVector(file, collisionOrigin_);
  Core::WriteI32(file, collisionWidth_);
  Core::WriteI32(file, collisionHeight_);
  Core::WriteI32(file, collisionCellSize_);
}

namespace {

// A counted list of objects; each takes at least its one-byte record.
template <class List>
void ReadObjectList(Core::File& file, List& list) {
  const std::uint32_t count = file.ReadCount(1u << 24, 1);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    // A record that yields no game object is skipped, so the list may end up shorter than the
    // count.
    if (GameObject* object = file.ReadObjectAs<GameObject>()) list.push_back(object);
  }
}

}  // namespace

// The layer's own fields are read whole before any is applied, so a record
// cut short leaves them as they were. The objects go into the lists as they
// are read: a stream may name an object that is still being read further
// up (an object's record names its layer), and a count taken here and
// dropped on a failure would delete it under its own reader.
void Layer::Load(Core::File& file) {
  Core::String name;
  file >> name;
  const float zOrder = Core::ReadF32(file);
  float scale[2];
  scale[0] = Core::ReadF32(file);
  scale[1] = Core::ReadF32(file);
  const float rotation = Core::ReadF32(file);
  const std::uint32_t index = Core::ReadU32(file);
  const std::uint8_t resourcesReleased = Core::ReadU8(file);
  const std::uint8_t collisionLayerIndex = Core::ReadU8(file);
  // Every listed entry takes at least a length word and a count word.
  const std::uint32_t names = file.ReadCount(1u << 24, 8);
  for (std::uint32_t i = 0; i < names && !file.Failed(); ++i) {
    Core::String listName;
    file >> listName;
    // Adds to whatever the layer already holds under that name, and brings back a list that was
    // saved empty.
    ReadObjectList(file, objectsByName_[listName]);
  }
  // Five bytes at least per entry: four for the id and one for the object's record.
  const std::uint32_t registered = file.ReadCount(1u << 24, 5);
  for (std::uint32_t i = 0; i < registered && !file.Failed(); ++i) {
    const std::uint32_t id = Core::ReadU32(file);
    if (GameObject* object = file.ReadObjectAs<GameObject>()) {
      objects_[id] = object;
      // Registered objects do not pass through the additions again, so their node is attached here
      // and OnStart is not repeated. Those read into the waiting list get both at the next
      // InternalUpdate.
      node_->AddChild(Core::SmartPtr<Engine::Node>(object->GetNode()));
    }
  }
  ReadObjectList(file, pendingAdditions_);
  ReadObjectList(file, pendingRemovals_);
  const std::uint8_t visibleCollisionData = Core::ReadU8(file);
  const std::uint8_t visibleLayerPartition = Core::ReadU8(file);
  const Math::Color collisionDataColor = Internal::ReadColor(file);
  const Math::Color layerPartitionColor = Internal::ReadColor(file);
  const Math::Vector2D collisionOrigin = Internal::ReadVector(file);
  const std::int32_t collisionWidth = Core::ReadI32(file);
  const std::int32_t collisionHeight = Core::ReadI32(file);
  const std::int32_t collisionCellSize = Core::ReadI32(file);
  // On failure the settings stay as they were, but objects already read remain in the lists.
  if (file.Failed()) return;

  name_ = std::move(name);
  zOrder_ = zOrder;
  scale_[0] = scale[0];
  scale_[1] = scale[1];
  rotation_ = rotation;
  index_ = index;
  resourcesReleased_ = resourcesReleased;
  collisionLayerIndex_ = collisionLayerIndex;
  // Needs the z order, scale and rotation just assigned, since it builds the matrix from the
  // fields.
  UpdateTransformation();
  // Assigned directly, because the setters could file new view objects into the lists just read.
  visibleCollisionData_ = visibleCollisionData;
  visibleLayerPartition_ = visibleLayerPartition;
  collisionDataColor_ = collisionDataColor;
  layerPartitionColor_ = layerPartitionColor;
  collisionOrigin_ = collisionOrigin;
  collisionWidth_ = collisionWidth;
  collisionHeight_ = collisionHeight;
  collisionCellSize_ = collisionCellSize;
}

}  // namespace Halvex

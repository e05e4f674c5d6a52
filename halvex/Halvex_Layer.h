#pragma once
// One depth layer of a level: it owns the game objects on it (registered by
// serial id, so every per-frame loop runs in creation order, and by name),
// gives them a scene-graph node of its own and addresses one collision
// layer of the game's collision engine by index, into which its objects'
// collision objects and its static geometry go.
//
// Additions and removals are queued and carried out at the start of the
// layer's next update, so no loop ever walks a registry that changes under
// it.

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_TransformationGroup.h"
#include "math/Math_Color.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_Line.h"
#include "math/Math_Vector2D.h"

namespace Halvex {

class GameObject;
class HvxPlayer;

class Layer : public Core::Object {
  HVX_DECLARE_CLASS(Layer)

public:
  // A layer of the class registry (a saved game fills it): no collision
  // layer of its own until Load reads its index.
  Layer();
  // A layer of the level content, with a new collision layer.
  explicit Layer(float zOrder);
  ~Layer() override;

  int PushToScript(lua_State* state) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Empty hook for derived layers, run by InternalUpdate.
  virtual void Update(float dt);
  virtual void ReleaseResources();

  // ---- Settings -------------------------------------------------------------
  void SetName(const Core::String& name) { name_ = name; }
  const Core::String& GetName() const { return name_; }
  float GetZOrder() const { return zOrder_; }
  void SetZOrder(float zOrder);
  void SetIndex(std::uint32_t index) { index_ = index; }
  std::uint32_t GetIndex() const { return index_; }
  std::uint8_t GetCollisionId() const { return collisionLayerIndex_; }
  void SetScale(float x, float y);
  float GetScaleX() const { return scale_[0]; }
  float GetScaleY() const { return scale_[1]; }
  void SetRotation(float degrees);
  float GetRotation() const { return rotation_; }
  Engine::TransformationGroup* GetNode() const { return node_.Get(); }
  void UpdateTransformation();

  // ---- Registries -------------------------------------------------------------
  void AddGameObject(GameObject* object, bool network = false, HvxPlayer* owner = nullptr);
  void InsertGameObject(GameObject* object);
  GameObject* AddNetworkGameObject(const Core::String& baseName, HvxPlayer* owner);
  void RemoveGameObject(GameObject* object);
  void DetachGameObject(GameObject* object);
  void RenameGameObject(GameObject* object, const Core::String& oldName, const Core::String& newName);
  void GetGameObjects(std::vector<GameObject*>& out) const;
  void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const;
  // Adds them after what out already holds.
  void AppendGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const;
  // The first object of that name that accept() takes, in the order
  // GetGameObjectsByName lists them, or null. The game's classes look one
  // another up by name every frame: this builds no list.
  template <typename Accept>
  GameObject* FindGameObjectByName(const Core::String& name, Accept&& accept) const {
    auto entry = objectsByName_.find(name);
    if (entry == objectsByName_.end()) return nullptr;
    for (const ObjectRef& object : entry->second) {
      if (accept(object.Get())) return object.Get();
    }
    return nullptr;
  }
  std::uint32_t GetGameObjectsCount() const { return static_cast<std::uint32_t>(objects_.size()); }
  // Every object the layer holds in any registry or queue, each once.
  void GetHeldObjects(std::vector<GameObject*>& out) const;
  // The registered object of a serial id, or null.
  GameObject* FindGameObject(std::uint32_t id) const;
  // Whether the by-name registry has an entry (possibly empty) for a name.
  bool HasNameEntry(const Core::String& name) const { return objectsByName_.count(name) != 0; }
  std::uint32_t GetPendingAdditionsCount() const { return static_cast<std::uint32_t>(pendingAdditions_.size()); }
  std::uint32_t GetPendingRemovalsCount() const { return static_cast<std::uint32_t>(pendingRemovals_.size()); }

  // ---- Per-frame stages ---------------------------------------------------------
  void InternalUpdate(float dt);
  void UpdatePass2(float dt);
  void UpdatePass3(float dt);
  void UpdateNodes();
  void EndGameObjects();

  // ---- Collision ------------------------------------------------------------------
  // The collision engine raises cell sizes below its minimum; the values
  // are kept as given.
  void SetCollisionProperties(const Math::Vector2D& origin, std::int32_t width, std::int32_t height,
                              std::int32_t cellSize);
  const Math::Vector2D& GetCollisionOrigin() const { return collisionOrigin_; }
  std::int32_t GetCollisionWidth() const { return collisionWidth_; }
  std::int32_t GetCollisionHeight() const { return collisionHeight_; }
  std::int32_t GetCollisionCellSize() const { return collisionCellSize_; }
  void AddCollisionData(const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z, std::uint32_t userId);
  void AddCollisionData(const Math::Vector2D& centre, float radius, std::uint8_t z, std::uint32_t userId);
  // Reads a static collision text file into the collision layer; answers
  // whether the whole file was read. What was read before a failure stays.
  bool ReadInformation_StaticCollision(Core::String path);

  // ---- Collision views -------------------------------------------------------------
  void SetVisibleCollisionData(bool show);
  bool GetVisibleCollisionData() const { return visibleCollisionData_ != 0; }
  void SetCollisionDataColor(const Math::Color& color);
  const Math::Color& GetCollisionDataColor() const { return collisionDataColor_; }
  void SetVisibleLayerPartition(bool show);
  bool GetVisibleLayerPartition() const { return visibleLayerPartition_ != 0; }
  void SetLayerPartitionColor(const Math::Color& color);
  const Math::Color& GetLayerPartitionColor() const { return layerPartitionColor_; }
  // The view objects; the layer keeps a counted reference to each, so a
  // view destroyed by other code never leaves a dangling entry here.
  const std::vector<Core::SmartPtr<Circle>>& GetCollisionCircleViews() const { return collisionCircleViews_; }
  const std::vector<Core::SmartPtr<Line>>& GetCollisionLineViews() const { return collisionLineViews_; }
  const std::vector<Core::SmartPtr<GameObject>>& GetPartitionViews() const { return partitionViews_; }

private:
  using ObjectRef = Core::SmartPtr<GameObject>;

  void ClearPartitionViews();
  void BuildPartitionViews();

  Core::SmartPtr<Engine::TransformationGroup> node_;
  std::vector<ObjectRef> pendingAdditions_;
  std::vector<ObjectRef> pendingRemovals_;
  std::map<std::uint32_t, ObjectRef> objects_;
  std::map<Core::String, std::list<ObjectRef>> objectsByName_;
  Core::String name_;
  float zOrder_ = 0.0f;
  float scale_[2] = {1.0f, 1.0f};
  float rotation_ = 0.0f;
  std::uint32_t index_ = 0;
  std::uint8_t resourcesReleased_ = 0;
  std::uint8_t collisionLayerIndex_ = 0;
  std::vector<Core::SmartPtr<Line>> collisionLineViews_;
  std::vector<Core::SmartPtr<Circle>> collisionCircleViews_;
  std::vector<Core::SmartPtr<GameObject>> partitionViews_;
  std::uint8_t visibleCollisionData_ = 0;
  std::uint8_t visibleLayerPartition_ = 0;
  Math::Color collisionDataColor_{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Color layerPartitionColor_{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector2D collisionOrigin_;
  std::int32_t collisionWidth_ = 1;
  std::int32_t collisionHeight_ = 1;
  std::int32_t collisionCellSize_ = 1;
};

}  // namespace Halvex

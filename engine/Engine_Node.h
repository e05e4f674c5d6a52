#pragma once
// Base of everything in the scene graph. A node carries its world
// transformation, an uncounted pointer to the group it hangs in, a bounding
// volume for culling, a few flag bytes, a name and its controllers. Nodes
// never draw: a visible drawing node fills a RenderItem and submits it to
// RenderQueue::GetCurrent() from its RenderSelf.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_BoundingVolume.h"
#include "engine/Internal_ChangeStamp.h"
#include "math/Math_Frustum.h"
#include "math/Math_Matrix4x4.h"

namespace Renderer {
class Effect;
}

namespace Engine {

class Mesh;
class Node;
class SceneGraph;

enum NodeType : std::uint32_t {
  kNodeTypeNode = 0,  // also sprites, texts, particle systems, circles, lines
  kNodeTypeCamera = 1,
  kNodeTypeGroup = 3,
  kNodeTypeTransformationGroup = 4,
  kNodeTypeSceneGraph = 5,
};

// Extension point: drives a node once per update. The engine defines none.
class NodeController : public Core::Object {
public:
  NodeController() = default;
  NodeController(const NodeController& other) : Core::Object(other), node_(nullptr) {}

  Core::Object* Clone() const override = 0;
  virtual void OnAttach(Node* node) { (void)node; }
  virtual void Update(float time) = 0;

  void SetNode(Node* node) {
    node_ = node;
    OnAttach(node);
  }
  Node* GetNode() const { return node_; }

private:
  Node* node_ = nullptr;
};

// Called first in the update of nodes, groups and cameras. A plain reference:
// a node that lives inside another object or on the stack must never be
// handed out as a counted reference.
using UpdateCallback = void (*)(Node& node, float time);

class Node : public Core::Object {
  HVX_DECLARE_CLASS(Node)

public:
  Node();
  Node(const Node& other);
  ~Node() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // A failed read leaves the node as it was.
  void Load(Core::File& file) override;

  virtual std::uint32_t GetNodeType() const { return kNodeTypeNode; }
  // False for groups alone: a group's update takes a child that says false
  // for a Group.
  virtual bool IsLeaf() const { return true; }
  virtual void SetSceneGraph(SceneGraph* sceneGraph) { (void)sceneGraph; }
  virtual Math::Matrix4x4& GetTransformation(Math::Matrix4x4& out) const;
  virtual Core::SmartPtr<Node>& FindByName(Core::SmartPtr<Node>& out, const Core::String& name);
  virtual void Notify() {}
  virtual void Update(float time);
  // Entry of the render traversal; the frustum is not used (culling reads
  // the current scene graph's frustum).
  virtual void Render(const Math::Frustum& frustum) { (void)frustum; }
  virtual void RenderSelf();
  virtual void RenderTree() {}
  virtual void OnAttach() {}
  virtual void OnDetach() {}
  virtual void SetVisibleInTree(bool value) { visible = value; }
  virtual void SetBoundingVolumeVisibleInTree(bool value) { boundingVolumeVisible = value; }
  virtual void UpdateControllers(float time);

  void SetVisible(bool value, bool recursive);
  bool GetVisible() const { return visible; }
  void SetBoundingVolumeVisible(bool value, bool recursive);
  Core::String GetName() const { return name_; }
  void SetName(const Core::String& name) { name_ = name; }

  Node* GetParent() const { return parent_; }
  void SetParent(Node* parent) {
    if (parent != parent_ && parentBoxStamp_ != 0) SettleParentBox();
    parent_ = parent;
  }
  // A group builds its box when it is first read after an update (or when
  // something it was built from is about to change), to the bit as the
  // update would have built it; reading it through these is what builds it.
  // The writable one also settles a parent box still waiting on this one,
  // since the caller may change it.
  BoundingVolume& GetBoundingVolume() {
    if (boxPending_ || parentBoxStamp_ != 0) PrepareBoxForWrite();
    return boundingVolume_;
  }
  const BoundingVolume& GetBoundingVolume() const {
    if (boxPending_) BuildPendingBox();
    return boundingVolume_;
  }

  void SetUpdateCallback(UpdateCallback callback) { updateCallback_ = callback; }
  void AddController(Core::SmartPtr<NodeController> controller);
  std::uint32_t GetControllerCount() const { return static_cast<std::uint32_t>(controllers_.size()); }
  Core::SmartPtr<NodeController> GetController(std::uint32_t index) const { return controllers_[index]; }

  // Asks the processor for the fields an update reads first. A group walking
  // many children calls it a few children ahead: a child's update is short,
  // and without it most of the walk waits on memory. The last three lines
  // are those right after the node's own fields, where a group keeps its
  // children and what its box was built from, and a transformation group
  // its local matrix. Always inlined:
  // a call left standing would count as one without effect and be dropped.
  [[gnu::always_inline]] void PrefetchForUpdate() const {
    const Math::BoundingBox& box = boundingVolume_.BoxStorage();
    __builtin_prefetch(this);
    __builtin_prefetch(&controllers_);
    __builtin_prefetch(&boundingVolume_);
    __builtin_prefetch(&box.corners[0]);
    __builtin_prefetch(&box.corners[7]);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(this) + sizeof(Node);
    __builtin_prefetch(reinterpret_cast<const void*>(end));
    __builtin_prefetch(reinterpret_cast<const void*>(end + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(end + 128));
  }

  // True when a drawing node should submit nothing: not a HUD object and its
  // world box lies wholly outside the current scene graph's frustum.
  bool IsCulled(const Math::BoundingBox& worldBox) const;

  // The world transformation. The update takes it from the parent (a node
  // without a parent keeps the one set here); a copy is made only when the
  // parent's changed, and what hangs below recomputes only when this one
  // did, so every writer goes through the setter.
  const Math::Matrix4x4& WorldTransformation() const { return transformation_; }
  void SetWorldTransformation(const Math::Matrix4x4& matrix);
  // Moves with every new value of the world transformation.
  std::uint64_t GetTransformationStamp() const { return transformationStamp_; }

  std::uint8_t storedFlag = 1;  // copied and streamed only
  std::uint8_t mergeIntoParent = 1;
  std::uint8_t boundingVolumeVisible = 0;
  std::uint8_t visible = 1;
  std::uint8_t hudObject = 0;  // drawn in pixel space over the scene, never culled

protected:
  friend class Group;  // reads and marks the boxes merged into a group's

  // Queues an outline (a bounding volume's, a camera's frustum) as
  // triangles of the effect, when a queue is collecting the frame.
  static void SubmitOutline(const Core::SmartPtr<Renderer::Effect>& effect, const Core::SmartPtr<Mesh>& mesh);
  // The bounding volume's outline, when it is shown; an effect not made yet
  // (a copy's) is made first.
  void SubmitBoxOutline(Core::SmartPtr<Renderer::Effect>& effect);

  // The node fields as read from a stream, committed only when the whole
  // record (and everything a derived class reads) was read.
  struct NodeRecord {
    Math::Matrix4x4 transformation;
    Node* parent = nullptr;
    std::uint8_t flags[5] = {1, 1, 0, 1, 0};
    Core::String name;
  };
  void SaveNodePart(Core::File& file);
  void ReadNodePart(Core::File& file, NodeRecord& record);
  void CommitNodePart(const NodeRecord& record);

  void RunUpdateCallback(float time) {
    if (updateCallback_) updateCallback_(*this, time);
  }
  // The parent's transformation field, or this node's own without a parent.
  const Math::Matrix4x4& ParentTransformation() const {
    return parent_ ? parent_->transformation_ : transformation_;
  }
  // Whether the parent's transformation has a value this node has not
  // taken in yet (false without a parent).
  bool ParentTransformationMoved() const { return parent_ && parent_->transformationStamp_ != parentStampSeen_; }
  void NoteParentTransformationTaken() { parentStampSeen_ = parent_->transformationStamp_; }
  // Update step 3 of the nodes that take their parent's transformation as
  // it is.
  void FollowParentTransformation() {
    if (!ParentTransformationMoved()) return;
    NoteParentTransformationTaken();
    StoreTransformation(parent_->transformation_);
  }
  // A group's box left to be built on reading (see GetBoundingVolume); the
  // three below are defined in Engine_Group.cpp.
  void BuildPendingBox() const;
  void PrepareBoxForWrite();
  void SettleParentBox();  // BeforeBoxChange, for callers outside the group code
  // Called before this node's box changes, or before anything a pending box
  // of this group is built from does: a parent's box still to be built from
  // this one is settled first (defined in Engine_Group.h).
  inline void BeforeBoxChange();
  // Whether the parent's box, not built yet, is to merge this node's box as
  // it is now.
  bool InPendingParentBox() const {
    return parentBoxStamp_ != 0 && parent_ && parent_->boxPending_ &&
           parent_->boundingVolume_.GetStamp() == parentBoxStamp_;
  }
  // A new world transformation from the update.
  void StoreTransformation(const Math::Matrix4x4& matrix) {
    transformation_ = matrix;
    transformationStamp_ = Internal::NextChangeStamp();
  }
  // This and TakeMerge are defined in Engine_Group.h, which every caller
  // includes.
  inline void MergeIntoParent();
  // A merge outside a group's update (Engine_Group.cpp).
  void TakePlainMerge(const Node& source);

  // How merges into this node's box are taken while it updates: a group
  // keeps the merges of an update and, when its own box is the same as last
  // time, checks the next update's against them instead of doing them again
  // (Engine_Group.cpp). Only a group leaves kMergePlain.
  enum MergeMode : std::uint8_t { kMergePlain = 0, kMergeRecording = 1, kMergeChecking = 2 };
  inline void TakeMerge(const Node& source);

  // What every update reads sits together at the front, the box (which
  // spans several cache lines) after it and the name last.
  Math::Matrix4x4 transformation_;
  std::uint64_t transformationStamp_ = Internal::NextChangeStamp();
  // The parent's stamp when its transformation was last taken in.
  std::uint64_t parentStampSeen_ = 0;
  Node* parent_ = nullptr;  // not counted
  UpdateCallback updateCallback_ = nullptr;
  MergeMode mergeMode_ = kMergePlain;
  // Set while this group's box still has to be built (only a group sets it).
  bool boxPending_ = false;
  bool isGroup_ = false;
  // The stamp of the parent's box when it logged this node's box to merge
  // on reading (0: never); that box still needs this one while it is
  // pending under the same stamp. Set by the parent through a const source.
  mutable std::uint64_t parentBoxStamp_ = 0;
  std::vector<Core::SmartPtr<NodeController>> controllers_;
  BoundingVolume boundingVolume_;
  Core::String name_;
};

// Object-stream bookkeeping shared by the node readers: which nodes are being
// read right now, which of them are still reading their parent field (and so
// have no children yet), and which nodes sit in the pending child list of a
// group still being read (a stream may name one node in several lists; only
// the last list to let go of it may release it).
namespace Internal {
class NodeLoadScope {
public:
  explicit NodeLoadScope(const Node* node);
  ~NodeLoadScope();
  NodeLoadScope(const NodeLoadScope&) = delete;
  NodeLoadScope& operator=(const NodeLoadScope&) = delete;

  static bool IsLoading(const Node* node);
  static bool IsReadingParent(const Node* node);
  static void SetReadingParent(const Node* node, bool reading);

  static void Claim(const Node* node);
  static void Unclaim(const Node* node);
  static bool IsClaimed(const Node* node);
};
}  // namespace Internal

}  // namespace Engine

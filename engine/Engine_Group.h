#pragma once
// A node with an ordered list of counted children; it passes update, render
// and flag operations down to them in insertion order.

#include <cstdint>
#include <vector>

#include "engine/Engine_Node.h"

namespace Engine {

class Group : public Node {
  HVX_DECLARE_CLASS(Group)

public:
  // Far beyond any scene the engine is meant for; bounds what a stream may
  // ask for.
  static constexpr std::int32_t kMaxLoadedChildren = 1 << 20;

  Group();
  // Every child is cloned and hung in the copy.
  Group(const Group& other);
  ~Group() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  std::uint32_t GetNodeType() const override { return kNodeTypeGroup; }
  bool IsLeaf() const override { return false; }
  void SetSceneGraph(SceneGraph* sceneGraph) override;
  Core::SmartPtr<Node>& FindByName(Core::SmartPtr<Node>& out, const Core::String& name) override;
  void Notify() override;
  void Update(float time) override;
  void Render(const Math::Frustum& frustum) override;
  void RenderSelf() override {}
  void RenderTree() override;
  void SetVisibleInTree(bool value) override;
  void SetBoundingVolumeVisibleInTree(bool value) override;

  // Null is ignored; a node may be added more than once.
  void AddChild(Core::SmartPtr<Node> child);
  // Removes the first entry; the child's parent pointer is cleared once it
  // no longer hangs here, so it never points at a group that may go away.
  void RemoveChild(Core::SmartPtr<Node> child);
  void RemoveAllChildren();

  std::uint32_t GetChildCount() const { return static_cast<std::uint32_t>(children_.size()); }
  Core::SmartPtr<Node> GetChild(std::uint32_t index) const { return children_[index]; }
  const std::vector<Core::SmartPtr<Node>>& Children() const { return children_; }

protected:
  friend class Node;  // hands over the merges of the update (TakeMerge)

  // Update steps 4 to 6 of a group once its own transformation is set.
  void UpdateBoxAndChildren(float time);
  // Step 5 alone.
  void UpdateChildren(float time);
  // Steps 4 and the end of 5, for the box: when the transformation and the
  // box are as the last update left them, the box is kept and the merges
  // the children bring are checked against the last update's (the same
  // boxes in the same order give the same box); it is built again from the
  // first merge that differs, or at the end when fewer came.
  //
  // Building is left until the box is read: the update takes a new stamp
  // and logs what the box is built from (the transformation, then the
  // merges in order). A group's box merged in is logged alone and read when
  // this box is built; every change to it, to its transformation or to its
  // place in the tree first settles this box (BeforeBoxChange), so what is
  // built is what the update would have built then. Any other node's box
  // can change unseen, so one merged in builds this box up to it at once.
  void BeginBox();
  void EndBox();
  void LogMerge(const Node& source) {
    const std::uint64_t stamp = source.boundingVolume_.GetStamp();
    if (mergeMode_ == kMergeChecking) {
      if (mergesChecked_ < merges_.size() && merges_[mergesChecked_].source == &source &&
          merges_[mergesChecked_].stamp == stamp) {
        ++mergesChecked_;
        return;
      }
      RebuildBox();
    }
    merges_.push_back(LoggedMerge{&source, stamp});
    boxPending_ = true;
    if (source.isGroup_) {
      source.parentBoxStamp_ = boundingVolume_.GetStamp();
    } else {
      BuildBox();
    }
  }
  // Builds what is still to be built of the box, keeping its stamp.
  void BuildBox();
  // Builds the box again from the local box and the merges checked so far,
  // and takes the merges still to come as they are.
  void RebuildBox();
  // A source logged in this box, still pending, is about to change.
  void SourceChanging(const Node& source);
  // Called before a child leaves: the merges checked so far are read back
  // from their nodes, which must still be alive. (A node can die in the
  // middle of an update only by leaving the group that holds it.) A box
  // still to be built reads its sources, so it is built now.
  void StopCheckingMerges() {
    if (mergeMode_ == kMergeChecking) RebuildBox();
    if (boxPending_) BuildBox();
  }
  // Asks for what the updates of the children after child i read: a group
  // walking many children otherwise waits on memory for nearly every one
  // (a child's update is short). In three steps, each child reading only
  // what an earlier step brought: the child's own fields eight children
  // ahead, its list of children four ahead, its first child two ahead.
  [[gnu::always_inline]] void PrefetchChildUpdates(std::size_t i) const {
    const std::size_t count = children_.size();
    if (i + 8 < count) children_[i + 8]->PrefetchForUpdate();
    // (The flag rather than IsLeaf: it spares two calls per child.)
    if (i + 4 < count) {
      const Node* child = children_[i + 4].Get();
      if (child->isGroup_) __builtin_prefetch(static_cast<const Group*>(child)->children_.data());
    }
    if (i + 2 < count) {
      const Node* child = children_[i + 2].Get();
      if (child->isGroup_) {
        const auto& grandchildren = static_cast<const Group*>(child)->children_;
        if (!grandchildren.empty()) grandchildren.front()->PrefetchForUpdate();
      }
    }
  }
  void SaveGroupPart(Core::File& file);
  // Reads the node fields and the children; nothing is committed.
  void ReadGroupPart(Core::File& file, NodeRecord& record, std::vector<Node*>& children);
  void CommitGroupPart(const NodeRecord& record, std::vector<Node*>& children);
  // Drops what a failed read collected, without touching nodes that are
  // still being read further up.
  static void DiscardChildren(std::vector<Node*>& children);

  std::vector<Core::SmartPtr<Node>> children_;

private:
  struct LoggedMerge {
    const Node* source;  // read only while checking, when it is alive
    std::uint64_t stamp;  // of the source's box as it was merged
  };
  // The merges of the last update in order; the storage is kept.
  std::vector<LoggedMerge> merges_;
  std::size_t mergesChecked_ = 0;
  // How much of the box is built: the local box moved by the transformation,
  // and the first merges.
  bool boxTransformed_ = true;
  std::size_t mergesBuilt_ = 0;
  // The transformation the box was built from, and the box the last update
  // left (0: build it anew).
  std::uint64_t boxTransformationStamp_ = 0;
  std::uint64_t boxStamp_ = 0;
};

inline void Group::BeginBox() {
  if (boxStamp_ != 0 && boxTransformationStamp_ == transformationStamp_ && boxStamp_ == boundingVolume_.GetStamp()) {
    mergeMode_ = kMergeChecking;
    mergesChecked_ = 0;
    return;
  }
  BeforeBoxChange();
  boxTransformationStamp_ = transformationStamp_;
  boundingVolume_.Restamp();
  boxTransformed_ = false;
  mergesBuilt_ = 0;
  merges_.clear();
  boxPending_ = true;
  mergeMode_ = kMergeRecording;
}

inline void Group::EndBox() {
  if (mergeMode_ == kMergeChecking && mergesChecked_ != merges_.size()) RebuildBox();
  if (mergeMode_ == kMergePlain) {
    // An update of this group ran inside this one and ended the log: the
    // next update builds the box anew.
    boxStamp_ = 0;
    return;
  }
  mergeMode_ = kMergePlain;
  boxStamp_ = boundingVolume_.GetStamp();
}

inline void Node::BeforeBoxChange() {
  if (InPendingParentBox()) static_cast<Group*>(parent_)->SourceChanging(*this);
}

inline void Node::MergeIntoParent() {
  if (mergeIntoParent && parent_) parent_->TakeMerge(*this);
}

// Only a group leaves the plain mode.
inline void Node::TakeMerge(const Node& source) {
  if (mergeMode_ == kMergePlain) {
    TakePlainMerge(source);
  } else {
    static_cast<Group*>(this)->LogMerge(source);
  }
}

}  // namespace Engine

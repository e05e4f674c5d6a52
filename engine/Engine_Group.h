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
  // Update steps 4 to 6 of a group once its own transformation is set.
  void UpdateBoxAndChildren(float time);
  // Asks for what the updates of the children after child i read: a group
  // walking many children otherwise waits on memory for nearly every one
  // (a child's update is short). In three steps, each child reading only
  // what an earlier step brought: the child's own fields eight children
  // ahead, its list of children four ahead, its first child two ahead.
  [[gnu::always_inline]] void PrefetchChildUpdates(std::size_t i) const {
    const std::size_t count = children_.size();
    if (i + 8 < count) children_[i + 8]->PrefetchForUpdate();
    if (i + 4 < count) {
      const Node* child = children_[i + 4].Get();
      if (!child->IsLeaf()) __builtin_prefetch(static_cast<const Group*>(child)->children_.data());
    }
    if (i + 2 < count) {
      const Node* child = children_[i + 2].Get();
      if (!child->IsLeaf()) {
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
};

}  // namespace Engine

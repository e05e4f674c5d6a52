#include "engine/Engine_Group.h"

#include <algorithm>
#include <unordered_set>

namespace Engine {

HVX_REGISTER_CLASS(Group, "Engine::Group")

Group::Group() { isGroup_ = true; }

Group::Group(const Group& other) : Node(other) {
  isGroup_ = true;
  children_.reserve(other.children_.size());
  for (const auto& child : other.children_) {
    Core::SmartPtr<Node> copy = static_cast<Node*>(child->Clone());
    copy->SetParent(this);
    children_.push_back(std::move(copy));
  }
}

Group::~Group() {
  // A parent box still to be built from this one is built while this one
  // can still be read; this one is never read again.
  BeforeBoxChange();
  boxPending_ = false;
  mergeMode_ = kMergePlain;
  merges_.clear();
  for (auto& child : children_) {
    if (child->GetParent() == this) child->SetParent(nullptr);
  }
}

Core::Object* Group::Clone() const { return HVX_NEW Group(*this); }

void Group::SetSceneGraph(SceneGraph* sceneGraph) {
  for (auto& child : children_) child->SetSceneGraph(sceneGraph);
}

Core::SmartPtr<Node>& Group::FindByName(Core::SmartPtr<Node>& out, const Core::String& name) {
  Node::FindByName(out, name);
  if (out) return out;
  for (auto& child : children_) {
    child->FindByName(out, name);
    if (out) return out;
  }
  return out;
}

void Group::Notify() {
  for (auto& child : children_) child->Notify();
}

void Group::Update(float time) {
  RunUpdateCallback(time);
  UpdateControllers(time);
  if (ParentTransformationMoved()) {
    BeforeBoxChange();  // a box left to be built reads the transformation
    NoteParentTransformationTaken();
    StoreTransformation(parent_->transformation_);
  }
  UpdateBoxAndChildren(time);
}

void Group::UpdateBoxAndChildren(float time) {
  BeginBox();
  UpdateChildren(time);
  EndBox();
  MergeIntoParent();
}

void Group::UpdateChildren(float time) {
  // By index: an update may add children to this group.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    PrefetchChildUpdates(i);
    Core::SmartPtr<Node> child = children_[i];
    child->Update(time);
  }
}

void Group::BuildBox() {
  // The stamp stays: it names the value the update gave the box, which this
  // builds.
  const std::uint64_t stamp = boundingVolume_.GetStamp();
  if (!boxTransformed_) {
    boundingVolume_.Transform(transformation_);
    boxTransformed_ = true;
  }
  for (; mergesBuilt_ < merges_.size(); ++mergesBuilt_) {
    boundingVolume_.MergeUnstamped(merges_[mergesBuilt_].source->GetBoundingVolume());
  }
  boundingVolume_.RestoreStamp(stamp);
  boxPending_ = false;
}

void Group::RebuildBox() {
  BeforeBoxChange();
  boundingVolume_.Restamp();
  boxTransformed_ = false;
  mergesBuilt_ = 0;
  merges_.resize(mergesChecked_);
  boxPending_ = true;
  mergeMode_ = kMergeRecording;
  // The merges kept are now this box's; a node's box that changes unseen is
  // read now, as it is.
  bool readNow = false;
  for (const LoggedMerge& merge : merges_) {
    if (merge.source->isGroup_) {
      merge.source->parentBoxStamp_ = boundingVolume_.GetStamp();
    } else {
      readNow = true;
    }
  }
  if (readNow) BuildBox();
}

void Group::SourceChanging(const Node& source) {
  // Checking, the box is still the last update's, and the source is the
  // next merge it expects: that merge cannot match any more, so the box is
  // built again from the merges before it, as the mismatch would build it
  // (unless the source is among those too). Otherwise the box is built with
  // the source as it is now.
  if (mergeMode_ == kMergeChecking && mergesChecked_ < merges_.size() && merges_[mergesChecked_].source == &source) {
    const auto checked = merges_.begin() + static_cast<std::ptrdiff_t>(mergesChecked_);
    if (std::none_of(merges_.begin(), checked, [&](const LoggedMerge& merge) { return merge.source == &source; })) {
      RebuildBox();
      return;
    }
  }
  BuildBox();
}

void Node::BuildPendingBox() const {
  // Only a group leaves its box to be built, and a group is never const
  // where it is updated: the box is built in place.
  static_cast<Group*>(const_cast<Node*>(this))->BuildBox();
}

void Node::PrepareBoxForWrite() {
  if (boxPending_) BuildPendingBox();
  BeforeBoxChange();
}

void Node::SettleParentBox() { BeforeBoxChange(); }

void Node::TakePlainMerge(const Node& source) {
  const BoundingVolume& box = source.GetBoundingVolume();
  BeforeBoxChange();
  if (boxPending_) BuildPendingBox();
  boundingVolume_.Merge(box);
}

void Group::Render(const Math::Frustum&) { RenderTree(); }

void Group::RenderTree() {
  RenderSelf();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RenderTree();
}

void Group::SetVisibleInTree(bool value) {
  visible = value;
  for (auto& child : children_) child->SetVisibleInTree(value);
}

void Group::SetBoundingVolumeVisibleInTree(bool value) {
  boundingVolumeVisible = value;
  for (auto& child : children_) child->SetBoundingVolumeVisibleInTree(value);
}

void Group::AddChild(Core::SmartPtr<Node> child) {
  if (!child) return;
  child->SetParent(this);
  children_.push_back(child);
  child->OnAttach();
}

void Group::RemoveChild(Core::SmartPtr<Node> child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  StopCheckingMerges();
  children_.erase(it);
  if (child->GetParent() == this && std::find(children_.begin(), children_.end(), child) == children_.end()) {
    child->SetParent(nullptr);
  }
}

void Group::RemoveAllChildren() {
  StopCheckingMerges();
  for (auto& child : children_) child->OnDetach();
  std::vector<Core::SmartPtr<Node>> old;
  old.swap(children_);
  for (auto& child : old) {
    if (child->GetParent() == this) child->SetParent(nullptr);
  }
}

void Group::SaveGroupPart(Core::File& file) {
  SaveNodePart(file);
  Core::WriteI32(file, static_cast<std::int32_t>(children_.size()));
  for (auto& child : children_) file.WriteObject(child.Get());
}

void Group::Save(Core::File& file) { SaveGroupPart(file); }

namespace {

// Whether target lies in the subtree under root (root included). Completed
// subtrees are trees, but the visited set keeps the walk linear whatever a
// stream built.
bool SubtreeContains(Node* root, const Node* target) {
  std::vector<Node*> pending{root};
  std::unordered_set<const Node*> visited;
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (node == target) return true;
    if (!visited.insert(node).second) continue;
    if (auto* group = dynamic_cast<Group*>(node)) {
      for (const auto& child : group->Children()) pending.push_back(child.Get());
    }
  }
  return false;
}

}  // namespace

void Group::ReadGroupPart(Core::File& file, NodeRecord& record, std::vector<Node*>& children) {
  ReadNodePart(file, record);
  const std::int32_t count = Core::ReadI32(file);
  if (file.Failed() || count <= 0) return;
  // Every reference takes at least one byte.
  if (count > kMaxLoadedChildren || static_cast<std::uint64_t>(count) > file.Remaining()) {
    file.SetFailed();
    return;
  }
  for (std::int32_t i = 0; i < count && !file.Failed(); ++i) {
    Node* child = file.ReadObjectAs<Node>();
    if (!child) continue;  // a null reference, or the stream failed
    bool accepted = child != this && std::find(children.begin(), children.end(), child) == children.end();
    if (accepted && Internal::NodeLoadScope::IsLoading(child)) {
      // A node still being read can be listed only while it reads its own
      // parent field: it has no children yet, so no cycle can close.
      accepted = Internal::NodeLoadScope::IsReadingParent(child);
    } else if (accepted) {
      // A finished node must name this group as its parent (one parent per
      // node keeps the tree a tree) and must not hold this group below it.
      accepted = child->GetParent() == this && !SubtreeContains(child, this);
    }
    if (!accepted) {
      // Not yet ours: a new node of count 0 is released with the others.
      if (!Internal::NodeLoadScope::IsLoading(child) && !Internal::NodeLoadScope::IsClaimed(child) &&
          child->GetReferenceCount() == 0 && std::find(children.begin(), children.end(), child) == children.end() &&
          child != this) {
        children.push_back(child);
        Internal::NodeLoadScope::Claim(child);
      }
      file.SetFailed();
      break;
    }
    children.push_back(child);
    Internal::NodeLoadScope::Claim(child);
  }
}

void Group::CommitGroupPart(const NodeRecord& record, std::vector<Node*>& children) {
  CommitNodePart(record);
  for (Node* child : children) {
    Internal::NodeLoadScope::Unclaim(child);
    children_.emplace_back(child);
  }
  children.clear();
}

void Group::DiscardChildren(std::vector<Node*>& children) {
  for (Node* child : children) {
    Internal::NodeLoadScope::Unclaim(child);
    // A node another pending list still names is that list's to release.
    if (Internal::NodeLoadScope::IsLoading(child) || Internal::NodeLoadScope::IsClaimed(child)) continue;
    Core::SmartPtr<Node> release(child);  // deletes a node nobody else holds
  }
  children.clear();
}

void Group::Load(Core::File& file) {
  Internal::NodeLoadScope scope(this);
  NodeRecord record;
  std::vector<Node*> children;
  ReadGroupPart(file, record, children);
  if (file.Failed()) {
    DiscardChildren(children);
    return;
  }
  CommitGroupPart(record, children);
}

}  // namespace Engine

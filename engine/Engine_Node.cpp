/*
 * Carries a scene node through copying, updating, culling, outline drawing and streaming. An
 * update runs the callback and controllers, takes the parent's transformation if its stamp moved,
 * and last merges the box into the parent's. Loading fills a NodeRecord first, so the node changes
 * only once the read has succeeded, while NodeLoadScope lets nested readers ask which nodes are
 * still in progress. A box may be pending, so copying the node or setting its transformation
 * builds it first.
 */
#include "engine/Engine_Node.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Engine_Group.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_SceneGraph.h"
#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

HVX_REGISTER_CLASS(Node, "Engine::Node")

namespace Internal {
namespace {
struct LoadingNode {
  const Node* node;
  bool readingParent;
};
// A stack for each thread with one entry per live scope, popped from the top, so scopes must end
// in reverse order, as locals do.
std::vector<LoadingNode>& LoadingNodes() {
  static thread_local std::vector<LoadingNode> nodes;
  return nodes;
}
}  // namespace

NodeLoadScope::NodeLoadScope(const Node* node) { LoadingNodes().push_back({node, false}); }
NodeLoadScope::~NodeLoadScope() { LoadingNodes().pop_back(); }

bool NodeLoadScope::IsLoading(const Node* node) {
  for (const auto& entry : LoadingNodes()) {
    if (entry.node == node) return true;
  }
  return false;
}

bool NodeLoadScope::IsReadingParent(const Node* node) {
  for (const auto& entry : LoadingNodes()) {
    if (entry.node == node) return entry.readingParent;
  }
  return false;
}

namespace {
std::unordered_multiset<const Node*>& ClaimedNodes() {
  static std::unordered_multiset<const Node*> claimed;
  return claimed;
}
}  // namespace

void NodeLoadScope::Claim(const Node* node) { ClaimedNodes().insert(node); }

void NodeLoadScope::Unclaim(const Node* node) {
  auto& claimed = ClaimedNodes();
  auto it = claimed.find(node);
  // Erases through the iterator to drop a single claim, where erasing by key would drop them all:
  // a node claimed twice is still claimed after one Unclaim.
  if (it != claimed.end()) claimed.erase(it);
}

bool NodeLoadScope::IsClaimed(const Node* node) { return ClaimedNodes().count(node) != 0; }

void NodeLoadScope::SetReadingParent(const Node* node, bool reading) {
  auto& nodes = LoadingNodes();
  // Searches from the newest entry, so with nested scopes for one node the innermost is marked.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->node == node) {
      it->readingParent = reading;
      return;
    }
  }
}
}  // namespace Internal

Node::Node() = default;

// The stamps are not copied: parentStampSeen_ starts at 0, so the copy takes in its parent's
// transformation afresh. Reading the other's box through the getter builds it if it is pending.
Node::Node(const Node& other)
    : Core::Object(other),
      storedFlag(other.storedFlag),
      mergeIntoParent(other.mergeIntoParent),
      boundingVolumeVisible(other.boundingVolumeVisible),
      visible(other.visible),
      hudObject(other.hudObject),
      transformation_(other.transformation_),
      parent_(other.parent_),
      updateCallback_(other.updateCallback_),
      boundingVolume_(other.GetBoundingVolume()),
      name_(other.name_) {
  for (const auto& controller : other.controllers_) {
    Core::SmartPtr<NodeController> copy = static_cast<NodeController*>(controller->Clone());
    // The controller's copy constructor leaves its node null, so the copy is bound here.
    copy->SetNode(this);
    controllers_.push_back(std::move(copy));
  }
}

Node::~Node() {
  // Controllers are counted and may outlive the node, so their uncounted pointer back is cleared.
  // This also calls OnAttach with null.
  for (auto& controller : controllers_) controller->SetNode(nullptr);
  controllers_.clear();
}

Core::Object* Node::Clone() const { return HVX_NEW Node(*this); }

void Node::AddController(Core::SmartPtr<NodeController> controller) {
  if (!controller) return;
  controller->SetNode(this);
  controllers_.push_back(std::move(controller));
}

Math::Matrix4x4& Node::GetTransformation(Math::Matrix4x4& out) const {
  out = transformation_;
  return out;
}

void Node::SetWorldTransformation(const Math::Matrix4x4& matrix) {
  // A box still to be built is built from the transformation the update
  // left, not this one.
  if (boxPending_) BuildPendingBox();
  transformation_ = matrix;
  transformationStamp_ = Internal::NextChangeStamp();
  parentStampSeen_ = 0;  // the next update takes the parent's again
}

Core::SmartPtr<Node>& Node::FindByName(Core::SmartPtr<Node>& out, const Core::String& name) {
  if (name_ == name) {
    out = this;
  } else {
    out = nullptr;
  }
  return out;
}

void Node::Update(float time) {
  // A transformation set by the callback or a controller on a node with a parent does not last:
  // the setter forgets the parent's stamp, so the third step replaces it.
  RunUpdateCallback(time);
  UpdateControllers(time);
  FollowParentTransformation();
  MergeIntoParent();
}

void Node::RenderSelf() {
  if (boundingVolumeVisible) boundingVolume_.RefreshDebugMesh();
}

void Node::SubmitOutline(const Core::SmartPtr<Renderer::Effect>& effect, const Core::SmartPtr<Mesh>& mesh) {
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!queue) return;
  RenderItem item;
  item.effect = effect;
  item.mesh = mesh;
  item.primitiveType = Renderer::kTriangles;
  item.groupIndex = 0;
  queue->Submit(item);
}

void Node::SubmitBoxOutline(Core::SmartPtr<Renderer::Effect>& effect) {
  if (!boundingVolumeVisible) return;
  if (boxPending_) BuildPendingBox();
  boundingVolume_.RefreshDebugMesh();
  if (!effect) effect = Renderer::CreateDefaultEffect();
  SubmitOutline(effect, boundingVolume_.GetDebugMesh());
}

void Node::UpdateControllers(float time) {
  // By index: a controller may add controllers while it runs.
  for (std::size_t i = 0; i < controllers_.size(); ++i) {
    // A counted copy, since a reference into the list would dangle once an added controller made
    // it grow. The size is read again on each pass, so controllers added now also run in this
    // update.
    Core::SmartPtr<NodeController> controller = controllers_[i];
    controller->Update(time);
  }
}

void Node::SetVisible(bool value, bool recursive) {
  if (recursive) {
    SetVisibleInTree(value);
  } else {
    visible = value;
  }
}

void Node::SetBoundingVolumeVisible(bool value, bool recursive) {
  if (recursive) {
    SetBoundingVolumeVisibleInTree(value);
  } else {
    boundingVolumeVisible = value;
  }
}

// Leans towards drawing: without a scene graph, or with a box partly inside the frustum, the node
// is kept.
bool Node::IsCulled(const Math::BoundingBox& worldBox) const {
  if (hudObject) return false;
  const SceneGraph* sceneGraph = SceneGraph::GetCurrent();
  if (!sceneGraph) return false;
  return sceneGraph->GetFrustum().Classify(worldBox) == Math::OUTSIDE;
}

// The order is the stream format and must match ReadNodePart: transformation, parent, five flag
// bytes, name.
void Node::SaveNodePart(Core::File& file) {
  file << transformation_;
  file.WriteObject(parent_);
  Core::WriteU8(file, storedFlag);
  Core::WriteU8(file, mergeIntoParent);
  Core::WriteU8(file, boundingVolumeVisible);
  Core::WriteU8(file, visible);
  Core::WriteU8(file, hudObject);
  file << name_;
}

void Node::ReadNodePart(Core::File& file, NodeRecord& record) {
  record.transformation = transformation_;
  file >> record.transformation;
  // Reading the parent can load other objects in turn, so the mark covers just that call.
  Internal::NodeLoadScope::SetReadingParent(this, true);
  record.parent = file.ReadObjectAs<Node>();
  Internal::NodeLoadScope::SetReadingParent(this, false);
  if (record.parent == this) file.SetFailed();  // a node cannot hang in itself
  for (std::uint8_t& flag : record.flags) flag = Core::ReadU8(file);
  file >> record.name;
}

void Node::CommitNodePart(const NodeRecord& record) {
  // Goes through the setters, not the fields, because they first settle boxes that still depend on
  // the old transformation or the old parent.
  SetWorldTransformation(record.transformation);
  SetParent(record.parent);
  storedFlag = record.flags[0];
  mergeIntoParent = record.flags[1];
  boundingVolumeVisible = record.flags[2];
  visible = record.flags[3];
  hudObject = record.flags[4];
  name_ = record.name;
}

void Node::Save(Core::File& file) { SaveNodePart(file); }

void Node::Load(Core::File& file) {
  Internal::NodeLoadScope scope(this);
  NodeRecord record;
  ReadNodePart(file, record);
  if (!file.Failed()) CommitNodePart(record);
}

}  // namespace Engine

#include "engine/Engine_TransformationGroup.h"

#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

HVX_REGISTER_CLASS(TransformationGroup, "Engine::TransformationGroup")

TransformationGroup::TransformationGroup() : effect_(Renderer::CreateDefaultEffect()) {}

TransformationGroup::TransformationGroup(const TransformationGroup& other) : Group(other), local_(other.local_) {}

TransformationGroup::~TransformationGroup() = default;

Core::Object* TransformationGroup::Clone() const { return HVX_NEW TransformationGroup(*this); }

Math::Matrix4x4& TransformationGroup::GetTransformation(Math::Matrix4x4& out) const {
  out = parent_ ? parent_->WorldTransformation() * local_ : local_;
  return out;
}

void TransformationGroup::Update(float time) {
  RunUpdateCallback(time);
  UpdateControllers(time);
  if (parent_ && (localChanged_ || ParentTransformationMoved())) {
    localChanged_ = false;
    BeforeBoxChange();  // a box left to be built reads the transformation
    NoteParentTransformationTaken();
    StoreTransformation(parent_->WorldTransformation() * local_);
  }
  UpdateBoxAndChildren(time);
}

void TransformationGroup::RenderSelf() { SubmitBoxOutline(effect_); }

void TransformationGroup::Save(Core::File& file) {
  SaveGroupPart(file);
  file << local_ << spare_[0] << spare_[1];
}

void TransformationGroup::Load(Core::File& file) {
  Internal::NodeLoadScope scope(this);
  NodeRecord record;
  std::vector<Node*> children;
  ReadGroupPart(file, record, children);
  Math::Matrix4x4 matrices[3] = {local_, spare_[0], spare_[1]};
  for (auto& matrix : matrices) file >> matrix;
  if (file.Failed()) {
    DiscardChildren(children);
    return;
  }
  CommitGroupPart(record, children);
  local_ = matrices[0];
  localChanged_ = true;
  spare_[0] = matrices[1];
  spare_[1] = matrices[2];
}

}  // namespace Engine

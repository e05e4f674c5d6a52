#include "engine/Engine_TransformationGroup.h"

#include <cstring>
#include <limits>

#include "math/Math_Wide.h"
#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

namespace {

constexpr float kIdentity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Whether identity x local is local to the bit. Each element of the product
// sums 1 x e and the products 0 x f of the other elements of e's column;
// that gives e back unless e is a negative zero (the sum comes out
// positive) or some element is infinite or a NaN (0 x inf is a NaN). The
// test runs in the same floating-point mode as the product: e + (e - e) is e
// exactly for the elements that pass (a mode that flushes small values
// changes both alike), +0 for -0 and a NaN for the others, which the least
// of it and the greatest finite float turns into that float.
bool PassesThroughIdentity(const Math::Matrix4x4& local) {
  using Math::Float4;
  const Float4 greatest = Float4::Splat(std::numeric_limits<float>::max());
  int kept = 0xF;
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    const Float4 column = Float4::Load(local.m + 4 * c);
    kept &= SameBits(Min(column + (column - column), greatest), column);
  }
  return kept == 0xF;
}

}  // namespace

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
    // Under the scene root, whose world is mostly the identity, the product
    // is the local transformation itself.
    if (parentStampChecked_ != parent_->GetTransformationStamp()) {
      parentStampChecked_ = parent_->GetTransformationStamp();
      parentIsIdentity_ = std::memcmp(parent_->WorldTransformation().m, kIdentity, sizeof kIdentity) == 0;
    }
    if (parentIsIdentity_ && PassesThroughIdentity(local_)) {
      StoreTransformation(local_);
    } else {
      StoreTransformation(parent_->WorldTransformation() * local_);
    }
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

#pragma once
// A group with a local transformation of its own, composed with its
// parent's: world = parent world x local.

#include <cstring>

#include "engine/Engine_Group.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {

class TransformationGroup : public Group {
  HVX_DECLARE_CLASS(TransformationGroup)

public:
  TransformationGroup();
  // Takes the local transformation; the two spare matrices start at
  // identity and the copy has no effect until it needs one.
  TransformationGroup(const TransformationGroup& other);
  ~TransformationGroup() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  std::uint32_t GetNodeType() const override { return kNodeTypeTransformationGroup; }
  Math::Matrix4x4& GetTransformation(Math::Matrix4x4& out) const override;
  void Update(float time) override;
  void RenderSelf() override;

  // The same matrix again changes nothing (game objects set theirs every
  // frame).
  void SetTransformation(const Math::Matrix4x4& local) {
    if (std::memcmp(local.m, local_.m, sizeof local.m) == 0) return;
    local_ = local;
    localChanged_ = true;
  }
  // The pointer may be written through until the next update, which then
  // takes the local transformation in as changed.
  Math::Matrix4x4* GetLocalTransformation() {
    localChanged_ = true;
    return &local_;
  }
  const Math::Matrix4x4& GetSpareMatrix(int index) const { return spare_[index & 1]; }
  Core::SmartPtr<Renderer::Effect> GetEffect() const { return effect_; }

private:
  Math::Matrix4x4 local_;
  bool localChanged_ = true;  // since the world transformation was last composed
  // Whether the parent's world transformation under this stamp is the
  // identity, bit for bit.
  bool parentIsIdentity_ = false;
  std::uint64_t parentStampChecked_ = 0;
  Math::Matrix4x4 spare_[2];  // streamed and copied only
  Core::SmartPtr<Renderer::Effect> effect_;  // draws the bounding volume
};

}  // namespace Engine

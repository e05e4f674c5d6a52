#pragma once
// A scene-graph node that looks through its own world transformation: it
// sets the renderer's projection and view for a viewport and builds its
// frustum in world space for culling.

#include "engine/Engine_Mesh.h"
#include "engine/Engine_Node.h"
#include "math/Math_Frustum.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

class Camera : public Node {
public:
  Camera(float fieldOfView, float nearPlane, float farPlane);
  Camera(const Camera& other);
  ~Camera() override;

  // Streamed as a plain "Engine::Node" with the node fields only.
  Core::Object* Clone() const override;

  std::uint32_t GetNodeType() const override { return kNodeTypeCamera; }
  void Update(float time) override;
  void RenderSelf() override;
  void RenderTree() override { RenderSelf(); }

  void SetFOV(float degrees) { fieldOfView_ = degrees; }
  float GetFOV() const { return fieldOfView_; }
  float GetNear() const { return near_; }
  float GetFar() const { return far_; }
  Math::Frustum& GetFrustum() { return frustum_; }

  // Saves the renderer's projection and view, then sets its own for a
  // viewport of that size and fills the frustum in world space.
  void Apply(Renderer::IRenderer* renderer, std::int32_t width, std::int32_t height);
  void Restore(Renderer::IRenderer* renderer);
  void ComputeFrustum(Math::Frustum& out, std::int32_t width, std::int32_t height) const;
  Math::Vector3D GetWorldPosition() const;
  void RefreshFrustumMesh();

  Core::SmartPtr<Mesh> GetFrustumMesh() const { return frustumMesh_; }
  Core::SmartPtr<Renderer::Effect> GetEffect() const { return effect_; }

  std::uint8_t frustumVisible = 0;

private:
  Math::Matrix4x4 Projection(std::int32_t width, std::int32_t height) const;

  Core::SmartPtr<Renderer::Effect> effect_;
  float fieldOfView_;
  Math::Matrix4x4 savedProjection_;
  Math::Matrix4x4 savedView_;
  Math::Frustum frustum_;
  // A heap mesh the camera holds for its whole life: render items take
  // counted references to it without ever being the last.
  Core::SmartPtr<Mesh> frustumMesh_;
  float near_;
  float far_;
  // The transformation the box was moved by, and the box it left (0: move
  // it at the next update).
  std::uint64_t boxTransformationStamp_ = 0;
  std::uint64_t boxStamp_ = 0;
};

}  // namespace Engine

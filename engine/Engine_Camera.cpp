/*
 * Places a camera in the scene graph and lends its projection and view to a renderer. Updating
 * moves its bounding box with the world transformation and merges it into the parent. Apply and
 * Restore form a pair around drawing: the first saves the renderer's matrices in the camera, the
 * second puts them back. The frustum that Apply leaves behind is also what the debug outline
 * shows.
 */
#include "engine/Engine_Camera.h"

#include "engine/Engine_BoundingVolume.h"
#include "engine/Engine_Group.h"  // merges into the parent
#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

Camera::Camera(float fieldOfView, float nearPlane, float farPlane)
    : effect_(Renderer::CreateDefaultEffect()), fieldOfView_(fieldOfView), near_(nearPlane), far_(farPlane) {
  Math::BoundingBox unit;
  unit.SetExtents(Math::Vector3D(-1.0f, -1.0f, -1.0f), Math::Vector3D(1.0f, 1.0f, 1.0f));
  boundingVolume_.SetBox(unit);
  // Until the first update places it, the box spans +-10.
  boundingVolume_.Transform(Math::ScaleMatrix(10.0f, 10.0f, 10.0f));
  frustumMesh_ = CreateBoxMesh(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
  RefreshFrustumMesh();
}

// The mesh is cloned because each camera writes its own frustum into it. The two box stamps are
// not copied, so they start at 0 and the copy's first update moves its box.
Camera::Camera(const Camera& other)
    : Node(other),
      frustumVisible(other.frustumVisible),
      effect_(other.effect_),
      fieldOfView_(other.fieldOfView_),
      savedProjection_(other.savedProjection_),
      savedView_(other.savedView_),
      frustum_(other.frustum_),
      frustumMesh_(static_cast<Mesh*>(other.frustumMesh_->Clone())),
      near_(other.near_),
      far_(other.far_) {}

Camera::~Camera() = default;

Core::Object* Camera::Clone() const { return HVX_NEW Camera(*this); }

void Camera::Update(float time) {
  RunUpdateCallback(time);
  UpdateControllers(time);
  FollowParentTransformation();
  // The box moves with the camera alone (nothing merges into a camera's).
  if (boxStamp_ == 0 || boxTransformationStamp_ != transformationStamp_ || boxStamp_ != boundingVolume_.GetStamp()) {
    boundingVolume_.Transform(transformation_);
    boxTransformationStamp_ = transformationStamp_;
    // Read after Transform, which takes a new stamp; an earlier value would never match and the
    // box would be rebuilt at every update.
    boxStamp_ = boundingVolume_.GetStamp();
  }
  MergeIntoParent();
}

void Camera::RenderSelf() {
  SubmitBoxOutline(effect_);
  if (frustumVisible) {
    RefreshFrustumMesh();
    SubmitOutline(effect_, frustumMesh_);
  }
}

Math::Matrix4x4 Camera::Projection(std::int32_t width, std::int32_t height) const {
  // Dividing as floating point keeps the fraction: 1280 by 720 gives about 1.78, where integers
  // would give 1.
  const float aspect = static_cast<float>(static_cast<double>(width) / static_cast<double>(height));
  return Math::PerspectiveMatrix(fieldOfView_, aspect, near_, far_);
}

void Camera::ComputeFrustum(Math::Frustum& out, std::int32_t width, std::int32_t height) const {
  out.SetPerspective(Projection(width, height));
  out.Transform(transformation_);
}

// The frustum is filled even without a renderer. There is one saved pair of matrices, so a second
// Apply before Restore overwrites the first.
void Camera::Apply(Renderer::IRenderer* renderer, std::int32_t width, std::int32_t height) {
  const Math::Matrix4x4 projection = Projection(width, height);
  frustum_.SetPerspective(projection);
  frustum_.Transform(transformation_);
  if (!renderer) return;
  renderer->GetProjectionMatrix(savedProjection_);
  renderer->GetViewMatrix(savedView_);
  renderer->SetProjectionMatrix(projection);
  // The view undoes the camera's placement: a camera moved by +10 along an axis shifts the world
  // by -10.
  renderer->SetViewMatrix(Math::Inverse(transformation_));
}

void Camera::Restore(Renderer::IRenderer* renderer) {
  if (!renderer) return;
  renderer->SetProjectionMatrix(savedProjection_);
  renderer->SetViewMatrix(savedView_);
}

Math::Vector3D Camera::GetWorldPosition() const {
  return ParentTransformation() * Math::Vector3D(0.0f, 0.0f, 0.0f);
}

void Camera::RefreshFrustumMesh() {
  // Only the eight vertices change; the triangles stay as CreateBoxMesh set them. The colour
  // replaces the opaque black given at construction.
  for (std::uint32_t i = 0; i < 8; ++i) {
    frustumMesh_->SetPosition(i, frustum_.corners[i]);
    frustumMesh_->SetColor(i, Math::Color(1.0f, 1.0f, 1.0f, 0.5f));
  }
}

}  // namespace Engine

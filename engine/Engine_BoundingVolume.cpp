#include "engine/Engine_BoundingVolume.h"

#include "core/Core_Random.h"

namespace Engine {

const std::uint32_t kBoxTriangleIndices[36] = {0, 1, 5, 0, 5, 4, 3, 2, 1, 3, 1, 0, 3, 6, 2, 3, 7, 6,
                                               5, 6, 4, 4, 6, 7, 0, 7, 3, 0, 4, 7, 2, 6, 1, 6, 5, 1};

Core::SmartPtr<Mesh> CreateBoxMesh(const Math::Color& color) {
  Core::SmartPtr<Mesh> mesh = HVX_NEW Mesh();
  mesh->AddGroup(MeshGroup{0, 35, -1, true});
  for (int i = 0; i < 8; ++i) {
    mesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
    mesh->AddColor(color);
  }
  for (std::uint32_t index : kBoxTriangleIndices) mesh->AddIndex(index);
  return mesh;
}

BoundingVolume::BoundingVolume() {
  const float r = static_cast<float>(Core::Rand() / 32767.0);
  const float g = static_cast<float>(Core::Rand() / 32767.0);
  const float b = static_cast<float>(Core::Rand() / 32767.0);
  debugColor_ = Math::Color(r, g, b, 0.5f);
  debugMesh_ = CreateBoxMesh(debugColor_);
  local_.SetExtents(Math::Vector3D(-5.0f, -5.0f, -5.0f), Math::Vector3D(5.0f, 5.0f, 5.0f));
  current_ = local_;
}

BoundingVolume::BoundingVolume(const BoundingVolume& other)
    : current_(other.current_),
      local_(other.local_),
      debugMesh_(static_cast<Mesh*>(other.debugMesh_->Clone())),
      debugColor_(other.debugColor_) {}

BoundingVolume& BoundingVolume::operator=(const BoundingVolume& other) {
  if (this == &other) return *this;
  current_ = other.current_;
  local_ = other.local_;
  debugMesh_ = static_cast<Mesh*>(other.debugMesh_->Clone());
  debugColor_ = other.debugColor_;
  return *this;
}

void BoundingVolume::SetBox(const Math::BoundingBox& box) {
  local_ = box;
  current_ = box;
  RefreshDebugMesh();
}

void BoundingVolume::Transform(const Math::Matrix4x4& matrix) {
  for (int i = 0; i < 8; ++i) current_.corners[i] = matrix * local_.corners[i];
}

void BoundingVolume::Merge(const BoundingVolume& other) {
  current_ = Math::BoundingBox::Merge(current_, other.current_, 0.0f);
}

void BoundingVolume::RefreshDebugMesh() {
  for (std::uint32_t i = 0; i < 8; ++i) debugMesh_->SetPosition(i, current_.corners[i]);
}

}  // namespace Engine

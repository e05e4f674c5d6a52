#include "engine/Engine_BoundingVolume.h"

#include <cstring>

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
      localIsExtentBox_(other.localIsExtentBox_),
      debugMesh_(static_cast<Mesh*>(other.debugMesh_->Clone())),
      debugColor_(other.debugColor_) {}

BoundingVolume& BoundingVolume::operator=(const BoundingVolume& other) {
  if (this == &other) return *this;
  current_ = other.current_;
  local_ = other.local_;
  localIsExtentBox_ = other.localIsExtentBox_;
  debugMesh_ = static_cast<Mesh*>(other.debugMesh_->Clone());
  debugColor_ = other.debugColor_;
  return *this;
}

bool BoundingVolume::IsExtentBox(const Math::BoundingBox& box) {
  const Math::Vector3D& lo = box.corners[6];
  const Math::Vector3D& hi = box.corners[0];
  Math::BoundingBox expected;
  expected.corners[0] = hi;
  expected.corners[1] = Math::Vector3D(lo.x, hi.y, hi.z);
  expected.corners[2] = Math::Vector3D(lo.x, hi.y, lo.z);
  expected.corners[3] = Math::Vector3D(hi.x, hi.y, lo.z);
  expected.corners[4] = Math::Vector3D(hi.x, lo.y, hi.z);
  expected.corners[5] = Math::Vector3D(lo.x, lo.y, hi.z);
  expected.corners[6] = lo;
  expected.corners[7] = Math::Vector3D(hi.x, lo.y, lo.z);
  // To the bit: a zero of the other sign would give products of the other
  // sign.
  return std::memcmp(expected.corners, box.corners, sizeof box.corners) == 0;
}

void BoundingVolume::SetBox(const Math::BoundingBox& box) {
  localIsExtentBox_ = IsExtentBox(box);
  local_ = box;
  current_ = box;
  RefreshDebugMesh();
}

void BoundingVolume::Transform(const Math::Matrix4x4& matrix) {
  if (!localIsExtentBox_) {
    for (int i = 0; i < 8; ++i) current_.corners[i] = matrix * local_.corners[i];
    return;
  }
  // Each corner picks its x, y and z from the least or greatest, so the
  // twelve products are made once; every corner still sums its own in the
  // order matrix * vector does, and comes out the same to the bit.
  static constexpr std::uint8_t kHighX = 0x99, kHighY = 0x0F, kHighZ = 0x33;  // bit i: corner i
  const float* m = matrix.m;
  const Math::Vector3D& lo = local_.corners[6];
  const Math::Vector3D& hi = local_.corners[0];
  float out[3][8];
  for (int r = 0; r < 3; ++r) {
    const float x[2] = {m[r] * lo.x, m[r] * hi.x};
    const float y[2] = {m[4 + r] * lo.y, m[4 + r] * hi.y};
    const float z[2] = {m[8 + r] * lo.z, m[8 + r] * hi.z};
    for (int i = 0; i < 8; ++i) {
      out[r][i] = x[(kHighX >> i) & 1] + y[(kHighY >> i) & 1] + z[(kHighZ >> i) & 1] + m[12 + r];
    }
  }
  for (int i = 0; i < 8; ++i) current_.corners[i] = Math::Vector3D(out[0][i], out[1][i], out[2][i]);
}

void BoundingVolume::Merge(const BoundingVolume& other) {
  Math::BoundingBox::MergeCorners(current_, other.current_, current_);
}

void BoundingVolume::RefreshDebugMesh() {
  for (std::uint32_t i = 0; i < 8; ++i) debugMesh_->SetPosition(i, current_.corners[i]);
}

}  // namespace Engine

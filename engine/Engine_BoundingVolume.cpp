#include "engine/Engine_BoundingVolume.h"

#include <cstring>

#include "core/Core_Random.h"
#include "math/Math_Wide.h"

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
  localLow_ = local_.corners[6];
  localHigh_ = local_.corners[0];
  current_ = local_;
}

// The box other left for its first read is built before anything of it is
// copied: the first initialiser in the list does it.
BoundingVolume::BoundingVolume(const BoundingVolume& other)
    : localIsExtentBox_((other.Settle(), other.localIsExtentBox_)),
      currentLaidOut_(other.currentLaidOut_),
      localLow_(other.localLow_),
      localHigh_(other.localHigh_),
      current_(other.current_),
      local_(other.local_),
      debugMesh_(static_cast<Mesh*>(other.debugMesh_->Clone())),
      debugColor_(other.debugColor_) {}

BoundingVolume& BoundingVolume::operator=(const BoundingVolume& other) {
  if (this == &other) return *this;
  other.Settle();
  pending_ = false;
  Restamp();
  current_ = other.current_;
  local_ = other.local_;
  localIsExtentBox_ = other.localIsExtentBox_;
  currentLaidOut_ = other.currentLaidOut_;
  localLow_ = other.localLow_;
  localHigh_ = other.localHigh_;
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
  localLow_ = box.corners[6];
  localHigh_ = box.corners[0];
  local_ = box;
  pending_ = false;
  current_ = box;
  currentLaidOut_ = localIsExtentBox_;
  Restamp();
  RefreshDebugMesh();
}

void BoundingVolume::Transform(const Math::Matrix4x4& matrix) {
  Restamp();
  pending_ = false;
  BuildCorners(matrix);
}

void BoundingVolume::TransformOnRead(const Math::Matrix4x4& matrix) {
  Restamp();
  pendingMatrix_ = matrix;
  pending_ = true;
}

void BoundingVolume::BuildCorners(const Math::Matrix4x4& matrix) const {
  currentLaidOut_ = false;
  if (!localIsExtentBox_) {
    for (int i = 0; i < 8; ++i) current_.corners[i] = matrix * local_.corners[i];
    return;
  }
  // Each corner picks its x, y and z from the least or greatest, so the
  // twelve products are made once; every corner still sums its own in the
  // order matrix * vector does, and comes out the same to the bit.
  static constexpr std::uint8_t kHighX = 0x99, kHighY = 0x0F, kHighZ = 0x33;  // bit i: corner i
  const float* m = matrix.m;
  const Math::Vector3D& lo = localLow_;
  const Math::Vector3D& hi = localHigh_;
  // The products and sums with the three rows in lanes (every node's box
  // is transformed each update). A column is read as four floats and its
  // fourth lane never stored.
  using Math::Float4;
  const Float4 columnX = Float4::Load(m);
  const Float4 columnY = Float4::Load(m + 4);
  const Float4 columnZ = Float4::Load(m + 8);
  const Float4 offset = Float4::Load(m + 12);
  const Float4 x[2] = {columnX * Float4::Splat(lo.x), columnX * Float4::Splat(hi.x)};
  const Float4 y[2] = {columnY * Float4::Splat(lo.y), columnY * Float4::Splat(hi.y)};
  const Float4 z[2] = {columnZ * Float4::Splat(lo.z), columnZ * Float4::Splat(hi.z)};
  // The four sums x + y are shared by the corners that take them.
  const Float4 xy[2][2] = {{x[0] + y[0], x[1] + y[0]}, {x[0] + y[1], x[1] + y[1]}};
  // Each corner but the last is stored as four floats, in order: the fourth
  // lands on the next corner's x, which the next store writes.
  static_assert(sizeof(Math::Vector3D) == 3 * sizeof(float), "corners are written as packed floats");
  float* out = &current_.corners[0].x;
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    const Float4 sum = (xy[(kHighY >> i) & 1][(kHighX >> i) & 1] + z[(kHighZ >> i) & 1]) + offset;
    if (i < 7) {
      sum.Store(out + 3 * i);
    } else {
      current_.corners[7] = Math::Vector3D(sum.Lane<0>(), sum.Lane<1>(), sum.Lane<2>());
    }
  }
}

void BoundingVolume::Merge(const BoundingVolume& other) {
  Restamp();
  MergeUnstamped(other);
}

void BoundingVolume::MergeUnstamped(const BoundingVolume& other) {
  Settle();
  other.Settle();
  if (currentLaidOut_) {
    Math::BoundingBox::MergeCornersIntoLaidOut(current_, other.current_, current_);
  } else {
    Math::BoundingBox::MergeCorners(current_, other.current_, current_);
  }
  currentLaidOut_ = true;
}

void BoundingVolume::RefreshDebugMesh() {
  Settle();
  for (std::uint32_t i = 0; i < 8; ++i) debugMesh_->SetPosition(i, current_.corners[i]);
}

}  // namespace Engine

#include "math/Math_Frustum.h"

#include <cmath>

namespace Math {

namespace {

void SetNormalized(Plane& plane, float a, float b, float c, float d) {
  const float squared = a * a + b * b + c * c;
  const float length = std::sqrt(squared);
  // A degenerate matrix gives no normal to scale; keep the raw equation
  // rather than filling the plane with NaNs.
  if (length == 0.0f) {
    plane.Set(a, b, c, d);
    return;
  }
  plane.Set(a / length, b / length, c / length, d / length);
}

}  // namespace

void Frustum::SetPerspective(const Matrix4x4& projectionMatrix) {
  projection = projectionMatrix;
  const float* p = projection.m;

  const float farDistance = p[14] / (p[10] + 1.0f);
  const float nearDistance = p[14] / (p[10] - 1.0f);
  const float rightNear = nearDistance * (p[8] + 1.0f) / p[0];
  const float topNear = nearDistance * (p[9] + 1.0f) / p[5];
  const float rightFar = rightNear * farDistance / nearDistance;
  const float topFar = topNear * farDistance / nearDistance;

  corners[0] = Vector3D(rightNear, topNear, -nearDistance);
  corners[1] = Vector3D(-rightNear, topNear, -nearDistance);
  corners[2] = Vector3D(-rightFar, topFar, -farDistance);
  corners[3] = Vector3D(rightFar, topFar, -farDistance);
  corners[4] = Vector3D(rightNear, -topNear, -nearDistance);
  corners[5] = Vector3D(-rightNear, -topNear, -nearDistance);
  corners[6] = Vector3D(-rightFar, -topFar, -farDistance);
  corners[7] = Vector3D(rightFar, -topFar, -farDistance);

  // Row r of the projection is (p[r], p[4 + r], p[8 + r], p[12 + r]).
  auto row = [p](int r, int k) { return p[4 * k + r]; };
  auto combine = [&](Plane& plane, int r, float sign) {
    SetNormalized(plane, row(3, 0) + sign * row(r, 0), row(3, 1) + sign * row(r, 1), row(3, 2) + sign * row(r, 2),
                  row(3, 3) + sign * row(r, 3));
  };
  combine(planes[kTop], 1, -1.0f);
  combine(planes[kBottom], 1, 1.0f);
  combine(planes[kNear], 2, 1.0f);
  combine(planes[kFar], 2, -1.0f);
  combine(planes[kRight], 0, -1.0f);
  combine(planes[kLeft], 0, 1.0f);
}

void Frustum::Transform(const Matrix4x4& cameraToWorld) {
  // Planes move with the inverse transpose.
  Matrix4x4 n = cameraToWorld;
  n.Invert();
  n.Transpose();
  for (Plane& plane : planes) {
    const Vector4D moved = n * Vector4D(plane.a, plane.b, plane.c, plane.d);
    SetNormalized(plane, moved.x, moved.y, moved.z, moved.w);
  }
  for (Vector3D& corner : corners) corner = cameraToWorld * corner;
}

Classification Frustum::Classify(const BoundingBox& box) const {
  Classification result = INSIDE;
  for (const Plane& plane : planes) {
    int behind = 0;
    for (const Vector3D& corner : box.corners)
      if (corner.ClassifyToPlane(plane) == BEHIND) ++behind;
    if (behind == 8) return OUTSIDE;
    if (behind > 0) result = INTERSECTING;
  }
  return result;
}

}  // namespace Math

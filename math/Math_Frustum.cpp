#include "math/Math_Frustum.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Whether every corner of the box is on the side of every plane that
// Classify counts as not behind it, with side >= 0, worked out without
// looking at the corners one by one. A corner's side is
// (nx * (x - px) + ny * (y - py)) + nz * (z - pz), each operation rounded;
// rounding never reverses an order, so every step grows or shrinks with x,
// y and z alike, as the sign of the normal's component says. The point of
// the box around the corners that takes, on each axis, the least
// coordinate where the normal's component is not negative and the greatest
// where it is, therefore has a side no greater than any corner's: when its
// side is not negative (nor NaN), no corner's is. That holds with infinite
// values too, but not for a box around corners that are not numbers, which
// minps and maxps would pass over.
bool NoCornerOnNegativeSide(const Plane (&planes)[6], const BoundingBox& box) {
  const auto load = [](const Vector3D& p) { return _mm_set_ps(0.0f, p.z, p.y, p.x); };
  __m128 low = load(box.corners[0]);
  __m128 high = low;
  __m128 ordered = _mm_cmpord_ps(low, low);
  for (int i = 1; i < 8; ++i) {
    const __m128 corner = load(box.corners[i]);
    low = _mm_min_ps(low, corner);
    high = _mm_max_ps(high, corner);
    ordered = _mm_and_ps(ordered, _mm_cmpord_ps(corner, corner));
  }
  if (_mm_movemask_ps(ordered) != 0xF) return false;
  // A plane's normal and point are read four floats at a time; the fourth
  // lane (the next member) goes along unused.
  static_assert(offsetof(Plane, normal) == offsetof(Plane, point) + sizeof(Vector3D) &&
                    offsetof(Plane, a) == offsetof(Plane, normal) + sizeof(Vector3D),
                "a plane's point, normal and a lie one after the other");
  const __m128 zero = _mm_setzero_ps();
  for (const Plane& plane : planes) {
    const __m128 normal = _mm_loadu_ps(&plane.normal.x);
    const __m128 anchor = _mm_loadu_ps(&plane.point.x);
    const __m128 negative = _mm_cmplt_ps(normal, zero);
    const __m128 nearest = _mm_or_ps(_mm_and_ps(negative, high), _mm_andnot_ps(negative, low));
    const __m128 terms = _mm_mul_ps(normal, _mm_sub_ps(nearest, anchor));
    const __m128 sum = _mm_add_ss(terms, _mm_shuffle_ps(terms, terms, 1));
    const float side = _mm_cvtss_f32(_mm_add_ss(sum, _mm_shuffle_ps(terms, terms, 2)));
    if (!(side >= 0.0f)) return false;
  }
  return true;
}
#endif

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
#if defined(__SSE2__)
  // Most boxes drawn lie well inside: one point per plane settles them.
  if (NoCornerOnNegativeSide(planes, box)) return INSIDE;
  // Each plane against the eight corners four at a time, with the same
  // operations in the same order as Vector3D::ClassifyToPlane (SSE's square
  // root is correctly rounded like std::sqrt), so every corner lands on the
  // same side to the bit. Every node is classified each frame it is drawn.
  alignas(16) float xs[8], ys[8], zs[8];
  for (int i = 0; i < 8; ++i) {
    xs[i] = box.corners[i].x;
    ys[i] = box.corners[i].y;
    zs[i] = box.corners[i].z;
  }
  const __m128 x[2] = {_mm_load_ps(xs), _mm_load_ps(xs + 4)};
  const __m128 y[2] = {_mm_load_ps(ys), _mm_load_ps(ys + 4)};
  const __m128 z[2] = {_mm_load_ps(zs), _mm_load_ps(zs + 4)};
  const __m128 nearBelow = _mm_set1_ps(-0.05f);
  const __m128 nearAbove = _mm_set1_ps(0.05f);
  const __m128 zero = _mm_setzero_ps();
  for (const Plane& plane : planes) {
    const __m128 px = _mm_set1_ps(plane.point.x), py = _mm_set1_ps(plane.point.y), pz = _mm_set1_ps(plane.point.z);
    const __m128 nx = _mm_set1_ps(plane.normal.x), ny = _mm_set1_ps(plane.normal.y),
                 nz = _mm_set1_ps(plane.normal.z);
    int behindMask = 0;
    for (int half = 0; half < 2; ++half) {
      const __m128 ox = _mm_sub_ps(x[half], px);
      const __m128 oy = _mm_sub_ps(y[half], py);
      const __m128 oz = _mm_sub_ps(z[half], pz);
      const __m128 side = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, ox), _mm_mul_ps(ny, oy)), _mm_mul_ps(nz, oz));
      const __m128 negative = _mm_cmplt_ps(side, zero);
      // Only a corner on the negative side needs its distance to the anchor.
      if (_mm_movemask_ps(negative) == 0) continue;
      const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ox, ox), _mm_mul_ps(oy, oy)), _mm_mul_ps(oz, oz));
      const __m128 distance = _mm_sqrt_ps(squared);
      const __m128 nearAnchor = _mm_and_ps(_mm_cmpgt_ps(distance, nearBelow), _mm_cmplt_ps(distance, nearAbove));
      behindMask |= _mm_movemask_ps(_mm_andnot_ps(nearAnchor, negative)) << (4 * half);
    }
    if (behindMask == 0xFF) return OUTSIDE;
    if (behindMask != 0) result = INTERSECTING;
  }
#else
  for (const Plane& plane : planes) {
    int behind = 0;
    for (const Vector3D& corner : box.corners)
      if (corner.ClassifyToPlane(plane) == BEHIND) ++behind;
    if (behind == 8) return OUTSIDE;
    if (behind > 0) result = INTERSECTING;
  }
#endif
  return result;
}

}  // namespace Math

#include "math/Math_Frustum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "math/Math_Wide.h"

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
// Min and Max would pass over.
bool NoCornerOnNegativeSide(const Plane (&planes)[6], const BoundingBox& box) {
  const auto load = [](const Vector3D& p) { return Float4::Set(p.x, p.y, p.z, 0.0f); };
  Float4 low = load(box.corners[0]);
  Float4 high = low;
  Float4 ordered = Ordered(low, low);
  for (int i = 1; i < 8; ++i) {
    const Float4 corner = load(box.corners[i]);
    low = Min(low, corner);
    high = Max(high, corner);
    ordered = And(ordered, Ordered(corner, corner));
  }
  if (SignBits(ordered) != 0xF) return false;
  // A plane's normal and point are read four floats at a time; the fourth
  // lane (the next member) goes along unused.
  static_assert(offsetof(Plane, normal) == offsetof(Plane, point) + sizeof(Vector3D) &&
                    offsetof(Plane, a) == offsetof(Plane, normal) + sizeof(Vector3D),
                "a plane's point, normal and a lie one after the other");
  const Float4 zero = Float4::Zero();
  for (const Plane& plane : planes) {
    const Float4 normal = Float4::Load(&plane.normal.x);
    const Float4 anchor = Float4::Load(&plane.point.x);
    const Float4 nearest = Select(Less(normal, zero), high, low);
    const Float4 terms = normal * (nearest - anchor);
    const float side = (terms.Lane<0>() + terms.Lane<1>()) + terms.Lane<2>();
    if (!(side >= 0.0f)) return false;
  }
  return true;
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

bool Frustum::SurelyNotOutside(const Matrix4x4& matrix, const Vector3D& low, const Vector3D& high) const {
  return FrustumLanes(*this).SurelyNotOutside(matrix, low, high);
}

FrustumLanes::FrustumLanes(const Frustum& frustum) {
  constexpr int kOrder[8] = {0, 1, 2, 3, 4, 5, 4, 5};
  for (int lane = 0; lane < 8; ++lane) {
    const Plane& plane = frustum.planes[kOrder[lane]];
    normalX_[lane] = plane.normal.x;
    normalY_[lane] = plane.normal.y;
    normalZ_[lane] = plane.normal.z;
    pointX_[lane] = plane.point.x;
    pointY_[lane] = plane.point.y;
    pointZ_[lane] = plane.point.z;
    // Clearing the sign bit, as the lanes' abs does (a NaN stays a NaN).
    sizeNX_[lane] = std::fabs(plane.normal.x);
    sizeNY_[lane] = std::fabs(plane.normal.y);
    sizeNZ_[lane] = std::fabs(plane.normal.z);
    sizePX_[lane] = std::fabs(plane.point.x);
    sizePY_[lane] = std::fabs(plane.point.y);
    sizePZ_[lane] = std::fabs(plane.point.z);
  }
}

bool FrustumLanes::SurelyNotOutside(const Matrix4x4& matrix, const Vector3D& low, const Vector3D& high) const {
  // Each plane's side is affine, so the side of the box's centre is the mean
  // of its corners' sides: when the centre is on the positive side, some
  // corner is too, and that plane cannot have all eight behind it. The
  // corners Classify sees carry rounding of a few units in the last place
  // of the largest terms that make them, and its side sums add a few more
  // of the terms they add (as do this side and this centre); the margin is
  // over seven times all of that together, with a floor for numbers so small
  // that their rounding is no longer relative. An infinite or missing
  // number anywhere makes the margin or the side fail the comparison.
  const Float4 signBit = Float4::SplatBits(0x80000000u);
  const auto abs = [&signBit](const Float4& v) { return AndNot(signBit, v); };
  const Float4 columnX = Float4::Load(matrix.m);
  const Float4 columnY = Float4::Load(matrix.m + 4);
  const Float4 columnZ = Float4::Load(matrix.m + 8);
  const Float4 offset = Float4::Load(matrix.m + 12);
  // The centre, and on each axis a bound on every corner's coordinate (a
  // bound that is not a number fails the comparisons below as well).
  const auto larger = [](float a, float b) { return std::max(std::fabs(a), std::fabs(b)); };
  const Float4 centre = ((columnX * Float4::Splat((low.x + high.x) * 0.5f) +
                          columnY * Float4::Splat((low.y + high.y) * 0.5f)) +
                         columnZ * Float4::Splat((low.z + high.z) * 0.5f)) +
                        offset;
  const Float4 reach = ((abs(columnX) * Float4::Splat(larger(low.x, high.x)) +
                         abs(columnY) * Float4::Splat(larger(low.y, high.y))) +
                        abs(columnZ) * Float4::Splat(larger(low.z, high.z))) +
                       abs(offset);
  const Float4 centreX = Float4::Splat(centre.Lane<0>());
  const Float4 centreY = Float4::Splat(centre.Lane<1>());
  const Float4 centreZ = Float4::Splat(centre.Lane<2>());
  const Float4 boundX = Float4::Splat(reach.Lane<0>());
  const Float4 boundY = Float4::Splat(reach.Lane<1>());
  const Float4 boundZ = Float4::Splat(reach.Lane<2>());
  const Float4 relative = Float4::Splat(0x1p-17f);
  const Float4 least = Float4::Splat(0x1p-100f);
  // Four planes at a time, one in each lane.
  const auto clear = [&](int at) {
    const Float4 side = (Float4::Load(normalX_ + at) * (centreX - Float4::Load(pointX_ + at)) +
                         Float4::Load(normalY_ + at) * (centreY - Float4::Load(pointY_ + at))) +
                        Float4::Load(normalZ_ + at) * (centreZ - Float4::Load(pointZ_ + at));
    const Float4 scale = (Float4::Load(sizeNX_ + at) * (boundX + Float4::Load(sizePX_ + at)) +
                          Float4::Load(sizeNY_ + at) * (boundY + Float4::Load(sizePY_ + at))) +
                         Float4::Load(sizeNZ_ + at) * (boundZ + Float4::Load(sizePZ_ + at));
    return SignBits(Greater(side, scale * relative + least)) == 0xF;
  };
  return clear(0) && clear(4);
}

Classification Frustum::Classify(const BoundingBox& box) const {
  Classification result = INSIDE;
  // Most boxes drawn lie well inside: one point per plane settles them.
  if (NoCornerOnNegativeSide(planes, box)) return INSIDE;
  // Each plane against the eight corners four at a time, with the same
  // operations in the same order as Vector3D::ClassifyToPlane (the lanes'
  // square root is correctly rounded like std::sqrt), so every corner lands
  // on the same side to the bit. Every node is classified each frame it is
  // drawn.
  alignas(16) float xs[8], ys[8], zs[8];
  for (int i = 0; i < 8; ++i) {
    xs[i] = box.corners[i].x;
    ys[i] = box.corners[i].y;
    zs[i] = box.corners[i].z;
  }
  const Float4 x[2] = {Float4::LoadAligned(xs), Float4::LoadAligned(xs + 4)};
  const Float4 y[2] = {Float4::LoadAligned(ys), Float4::LoadAligned(ys + 4)};
  const Float4 z[2] = {Float4::LoadAligned(zs), Float4::LoadAligned(zs + 4)};
  const Float4 nearBelow = Float4::Splat(-0.05f);
  const Float4 nearAbove = Float4::Splat(0.05f);
  const Float4 zero = Float4::Zero();
  for (const Plane& plane : planes) {
    const Float4 px = Float4::Splat(plane.point.x), py = Float4::Splat(plane.point.y),
                 pz = Float4::Splat(plane.point.z);
    const Float4 nx = Float4::Splat(plane.normal.x), ny = Float4::Splat(plane.normal.y),
                 nz = Float4::Splat(plane.normal.z);
    int behindMask = 0;
    for (int half = 0; half < 2; ++half) {
      const Float4 ox = x[half] - px;
      const Float4 oy = y[half] - py;
      const Float4 oz = z[half] - pz;
      const Float4 side = (nx * ox + ny * oy) + nz * oz;
      const Float4 negative = Less(side, zero);
      // Only a corner on the negative side needs its distance to the anchor.
      if (SignBits(negative) == 0) continue;
      const Float4 distance = Sqrt((ox * ox + oy * oy) + oz * oz);
      const Float4 nearAnchor = And(Greater(distance, nearBelow), Less(distance, nearAbove));
      behindMask |= SignBits(AndNot(nearAnchor, negative)) << (4 * half);
    }
    if (behindMask == 0xFF) return OUTSIDE;
    if (behindMask != 0) result = INTERSECTING;
  }
  return result;
}

}  // namespace Math

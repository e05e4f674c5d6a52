#include "math/Math_BoundingBox.h"

#include <algorithm>
#include <iterator>

#include "core/Core_Memory.h"
#include "math/Math_Wide.h"

namespace Math {

namespace {

// The two staging slots the two-box merge once copied both boxes into. It
// now reads their corners in place; the slots keep their start-up to
// shutdown lifetime for the engine's main and the tools that manage it.
BoundingBox* g_mergeBuffer = nullptr;

Vector3D FaceNormal(const Vector3D& origin, const Vector3D& first, const Vector3D& second) {
  const Vector3D u = first - origin;
  const Vector3D v = second - origin;
  return Cross(u.x, u.y, u.z, v.x, v.y, v.z);
}

}  // namespace

void BoundingBox::SetCorners(const Vector3D& lo, const Vector3D& hi) {
  corners[0] = Vector3D(hi.x, hi.y, hi.z);
  corners[1] = Vector3D(lo.x, hi.y, hi.z);
  corners[2] = Vector3D(lo.x, hi.y, lo.z);
  corners[3] = Vector3D(hi.x, hi.y, lo.z);
  corners[4] = Vector3D(hi.x, lo.y, hi.z);
  corners[5] = Vector3D(lo.x, lo.y, hi.z);
  corners[6] = Vector3D(lo.x, lo.y, lo.z);
  corners[7] = Vector3D(hi.x, lo.y, lo.z);
}

void BoundingBox::SetCornersAndFaces(const Vector3D& lo, const Vector3D& hi) {
  SetCorners(lo, hi);

  const Vector3D* k = corners;
  faces[0].Set(k[0], FaceNormal(k[0], k[3], k[1]));
  faces[1].Set(k[4], FaceNormal(k[4], k[5], k[7]));
  faces[2].Set(k[4], FaceNormal(k[4], k[0], k[5]));
  faces[3].Set(k[6], FaceNormal(k[6], k[2], k[7]));
  faces[4].Set(k[4], FaceNormal(k[4], k[7], k[0]));
  faces[5].Set(k[5], FaceNormal(k[5], k[1], k[6]));
}

void BoundingBox::SetExtents(const Vector3D& minimum, const Vector3D& maximum) {
  center = Vector3D((maximum.x + minimum.x) / 2.0f, (maximum.y + minimum.y) / 2.0f, (maximum.z + minimum.z) / 2.0f);
  SetCornersAndFaces(minimum, maximum);
}

namespace {

const BoundingBox& BoxOf(const BoundingBox& box) { return box; }
const BoundingBox& BoxOf(const BoundingBox* box) { return *box; }

// x, y and z in three lanes. Each coordinate is loaded alone: the corners
// were mostly written a moment ago one float at a time, and a wider load
// across those stores would wait for them to reach the cache.
using Bounds = Float4;
Bounds Load(const Vector3D& p) { return Float4::Set(p.x, p.y, p.z, 0.0f); }
// Min(p, lo) is p < lo ? p : lo and Max(p, hi) is p > hi ? p : hi, which is
// what std::min(lo, p) and std::max(hi, p) give, NaNs and zero signs
// included.
Bounds Least(Bounds p, Bounds low) { return Min(p, low); }
Bounds Greatest(Bounds p, Bounds high) { return Max(p, high); }
Vector3D Store(Bounds v) { return Vector3D(v.Lane<0>(), v.Lane<1>(), v.Lane<2>()); }

// Takes a box's corners, in order, into the least and greatest so far.
void Walk(const BoundingBox& box, Bounds& low, Bounds& high) {
  for (const Vector3D& p : box.corners) {
    const Bounds point = Load(p);
    low = Least(point, low);
    high = Greatest(point, high);
  }
}

// The least and greatest of every coordinate over every corner of the
// boxes, corner 0 of the first box first.
template <class Boxes>
void CornerBounds(const Boxes& boxes, Vector3D& lo, Vector3D& hi) {
  Bounds low = Load(BoxOf(*std::begin(boxes)).corners[0]);
  Bounds high = low;
  for (const auto& entry : boxes) Walk(BoxOf(entry), low, high);
  lo = Store(low);
  hi = Store(high);
}

Vector3D CentreOf(const Vector3D& lo, const Vector3D& hi) {
  return Vector3D((hi.x + lo.x) / 2.0f, (hi.y + lo.y) / 2.0f, (hi.z + lo.z) / 2.0f);
}

// The box around every corner of the boxes grown by margin; the centre is
// that of the box before it grows.
template <class Boxes>
BoundingBox MergedBox(const Boxes& boxes, float margin) {
  if (margin < 0.0f) margin = 0.0f;
  Vector3D lo;
  Vector3D hi;
  CornerBounds(boxes, lo, hi);
  BoundingBox out;
  out.SetExtents(Vector3D(lo.x - margin, lo.y - margin, lo.z - margin),
                 Vector3D(hi.x + margin, hi.y + margin, hi.z + margin));
  out.center = CentreOf(lo, hi);
  return out;
}

}  // namespace

BoundingBox BoundingBox::Merge(std::span<const BoundingBox> boxes, float margin) {
  if (boxes.empty()) return BoundingBox();
  return MergedBox(boxes, margin);
}

BoundingBox BoundingBox::Merge(const BoundingBox& a, const BoundingBox& b, float margin) {
  // The corners are read where they are: copying both boxes first cost
  // more than the merge (scene nodes merge into their parents every frame).
  const BoundingBox* pair[2] = {&a, &b};
  return MergedBox(pair, margin);
}

void BoundingBox::MergeCorners(const BoundingBox& a, const BoundingBox& b, BoundingBox& out) {
  const BoundingBox* pair[2] = {&a, &b};
  Vector3D lo;
  Vector3D hi;
  CornerBounds(pair, lo, hi);
  out.SetMerged(lo, hi);
}

void BoundingBox::MergeCornersIntoLaidOut(const BoundingBox& a, const BoundingBox& b, BoundingBox& out) {
  // On each axis a's corners hold its corner 6's value or its corner 0's,
  // and the walk of CornerBounds starts at corner 0: the least it keeps is
  // corner 6's where that is below corner 0's and corner 0's otherwise
  // (NaNs and zeros of either sign included), the greatest likewise. b's
  // corners are then walked as there.
  const Bounds six = Load(a.corners[6]);
  const Bounds zero = Load(a.corners[0]);
  Bounds low = Least(six, zero);
  Bounds high = Greatest(six, zero);
  Walk(b, low, high);
  out.SetMerged(Store(low), Store(high));
}

void BoundingBox::SetMerged(const Vector3D& lo, const Vector3D& hi) {
  // Grown by a margin of 0 as Merge grows them, so that a zero keeps the
  // sign Merge gives it.
  const Vector3D minimum(lo.x - 0.0f, lo.y - 0.0f, lo.z - 0.0f);
  const Vector3D maximum(hi.x + 0.0f, hi.y + 0.0f, hi.z + 0.0f);
  SetCorners(minimum, maximum);
  center = CentreOf(lo, hi);
}

void BoundingBox::CreateMergeBuffer() {
  if (g_mergeBuffer) return;
  g_mergeBuffer = HVX_NEW BoundingBox[2];
}

void BoundingBox::DestroyMergeBuffer() {
  delete[] g_mergeBuffer;
  g_mergeBuffer = nullptr;
}

}  // namespace Math

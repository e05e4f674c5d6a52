#include "math/Math_BoundingBox.h"

#include <algorithm>
#include <iterator>

#include "core/Core_Memory.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

// The least and greatest of every coordinate over every corner of the
// boxes, read in the order given. Every merge reads corners through this
// one loop, so their minima and maxima agree to the bit.
template <class Boxes>
void CornerBounds(const Boxes& boxes, Vector3D& lo, Vector3D& hi) {
#if defined(__SSE2__)
  // The same walk with x, y and z in three lanes. minps(p, lo) is
  // p < lo ? p : lo and maxps(p, hi) is p > hi ? p : hi, which is what
  // std::min(lo, p) and std::max(hi, p) give, NaNs and zero signs included;
  // the order of the corners is kept, so the bits agree with the loop below.
  // Each coordinate is loaded alone: the corners were mostly written a
  // moment ago one float at a time, and a wider load across those stores
  // would wait for them to reach the cache.
  const auto load = [](const Vector3D& p) { return _mm_set_ps(0.0f, p.z, p.y, p.x); };
  __m128 low = load(BoxOf(*std::begin(boxes)).corners[0]);
  __m128 high = low;
  for (const auto& entry : boxes) {
    for (const Vector3D& p : BoxOf(entry).corners) {
      const __m128 point = load(p);
      low = _mm_min_ps(point, low);
      high = _mm_max_ps(point, high);
    }
  }
  alignas(16) float l[4];
  alignas(16) float h[4];
  _mm_store_ps(l, low);
  _mm_store_ps(h, high);
  lo = Vector3D(l[0], l[1], l[2]);
  hi = Vector3D(h[0], h[1], h[2]);
#else
  lo = BoxOf(*std::begin(boxes)).corners[0];
  hi = lo;
  for (const auto& entry : boxes) {
    for (const Vector3D& p : BoxOf(entry).corners) {
      lo.x = std::min(lo.x, p.x);
      lo.y = std::min(lo.y, p.y);
      lo.z = std::min(lo.z, p.z);
      hi.x = std::max(hi.x, p.x);
      hi.y = std::max(hi.y, p.y);
      hi.z = std::max(hi.z, p.z);
    }
  }
#endif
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
  // Grown by a margin of 0 as Merge grows them, so that a zero keeps the
  // sign Merge gives it.
  const Vector3D minimum(lo.x - 0.0f, lo.y - 0.0f, lo.z - 0.0f);
  const Vector3D maximum(hi.x + 0.0f, hi.y + 0.0f, hi.z + 0.0f);
  out.SetCorners(minimum, maximum);
  out.center = CentreOf(lo, hi);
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "math/Math_BoundingBox.h"
#include "math/Math_Frustum.h"
#include "math/Math_Plane.h"
#include "tests/math/MathTestSupport.h"

namespace {

using Math::BoundingBox;
using Math::Plane;
using Math::Vector3D;
using MathTest::ExpectNear;

BoundingBox Box(Vector3D lo, Vector3D hi) {
  BoundingBox box;
  box.SetExtents(lo, hi);
  return box;
}

void ExpectSameBox(const BoundingBox& a, const BoundingBox& b) {
  EXPECT_EQ(a.center, b.center);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.corners[i], b.corners[i]) << "corner " << i;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(a.faces[i].normal, b.faces[i].normal) << "face " << i;
    EXPECT_EQ(a.faces[i].d, b.faces[i].d) << "face " << i;
  }
}

TEST(Plane, CoefficientsPlaceThePointOnTheFirstClearAxis) {
  struct Case {
    float a, b, c, d;
    Vector3D point;
  };
  const Vector3D previous(7, 7, 7);
  const Case cases[] = {
      {0, 0, 2, -4, {0, 0, 2}},
      {1, 2, 0.0001f, -4, {0, 2, 0}},       // c too close to zero: y axis
      {4, 0.0004f, 0.0004f, -8, {2, 0, 0}},  // only a is clear
      {0.0001f, 0, -0.0004f, -8, previous},  // none is: the point stays
      {0, 0, -0.0005f, 0.0005f, {0, 0, 1}},  // the bound itself counts as clear
  };
  for (const Case& c : cases) {
    Plane plane;
    plane.point = previous;
    plane.Set(c.a, c.b, c.c, c.d);
    EXPECT_EQ(plane.point, c.point) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(plane.normal, Vector3D(c.a, c.b, c.c));
    EXPECT_EQ(plane.d, c.d);
  }
}

TEST(Plane, PointAndNormalGiveTheEquation) {
  Plane plane;
  plane.Set(Vector3D(1, 2, 3), Vector3D(0, 2, 0));
  EXPECT_EQ(plane.b, 2.0f);
  EXPECT_EQ(plane.d, -4.0f);
  EXPECT_EQ(plane.normal, Vector3D(0, 2, 0));  // not normalized
  EXPECT_EQ(plane.point, Vector3D(1, 2, 3));
}

TEST(Plane, ClassifyPoints) {
  Plane plane;
  plane.Set(Vector3D(0, 0, 0), Vector3D(0, 1, 0));
  struct Case {
    Vector3D p;
    Math::Classification expected;
  };
  const Case cases[] = {
      {{0, 0.04f, 0}, Math::INTERSECTING},   // near the anchor, off the plane
      {{0.02f, -0.04f, 0}, Math::INTERSECTING},
      {{0, 0.05f, 0}, Math::IN_FRONT},
      {{5, 1, 0}, Math::IN_FRONT},
      {{5, -1, 0}, Math::BEHIND},
      {{5, 0, -3}, Math::INTERSECTING},      // on the plane, far from the anchor
  };
  for (const Case& c : cases) EXPECT_EQ(c.p.ClassifyToPlane(plane), c.expected) << c.p.x << " " << c.p.y;
}

TEST(BoundingBox, CornersAndOutwardFacesOfTheArea) {
  const BoundingBox box = Box({0, 0, 0}, {2, 3, 4});
  EXPECT_EQ(box.center, Vector3D(1, 1.5f, 2));
  const Vector3D corners[8] = {{2, 3, 4}, {0, 3, 4}, {0, 3, 0}, {2, 3, 0},
                               {2, 0, 4}, {0, 0, 4}, {0, 0, 0}, {2, 0, 0}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(box.corners[i], corners[i]) << i;
  const Vector3D normals[6] = {{0, 8, 0}, {0, -8, 0}, {0, 0, 6}, {0, 0, -6}, {12, 0, 0}, {-12, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(box.faces[i].normal, normals[i]) << i;
    // Every corner lies on or behind every face.
    for (const Vector3D& c : box.corners) EXPECT_LE(box.faces[i].normal.Dot(c) + box.faces[i].d, 0.0f);
  }
}

TEST(BoundingBox, MergeSpansAllCornersAndIgnoresNegativeMargins) {
  BoundingBox::CreateMergeBuffer();
  const BoundingBox a = Box({0, 0, 0}, {1, 1, 1});
  const BoundingBox b = Box({2, -1, 0.5f}, {3, 0.5f, 0.75f});

  const BoundingBox merged = BoundingBox::Merge(a, b, 0);
  ExpectSameBox(merged, Box({0, -1, 0}, {3, 1, 1}));
  ExpectSameBox(BoundingBox::Merge(a, b, -5), merged);

  // The margin grows the corners but the centre stays that of the tight box.
  const BoundingBox grown = BoundingBox::Merge(a, b, 1);
  EXPECT_EQ(grown.center, Vector3D(1.5f, 0, 0.5f));
  EXPECT_EQ(grown.corners[0], Vector3D(4, 2, 2));
  EXPECT_EQ(grown.corners[6], Vector3D(-1, -2, -1));

  const std::vector<BoundingBox> three = {a, b, Box({-4, 0, 0}, {-3, 0, 9})};
  const BoundingBox all = BoundingBox::Merge(three, 0);
  EXPECT_EQ(all.corners[0], Vector3D(3, 1, 9));
  EXPECT_EQ(all.corners[6], Vector3D(-4, -1, 0));

  // Merging a box with itself through the buffer's own slots is safe.
  ExpectSameBox(BoundingBox::Merge(merged, merged, 0), merged);
  BoundingBox::DestroyMergeBuffer();

  // Outside the buffer's lifetime the merge still answers the same.
  ExpectSameBox(BoundingBox::Merge(a, b, 0), merged);
}

// The corners-only merge of scene boxes must give Merge's centre and
// corners to the bit, zeros' signs included, also when it writes over its
// first box.
TEST(BoundingBox, MergeCornersGivesMergesCentreAndCornersToTheBit) {
  struct Case {
    const char* what;
    Vector3D aLo, aHi, bLo, bHi;
  };
  const Case cases[] = {
      {"apart", {-1, -2, -3}, {1, 2, 3}, {10, 20, 30}, {11, 22, 33}},
      {"one inside the other", {-5, -5, -5}, {5, 5, 5}, {-1, -1, -1}, {1, 1, 1}},
      {"signed zeros", {-0.0f, -0.0f, 0.0f}, {0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}, {-0.0f, 0.0f, 0.0f}},
      {"tiny and huge", {-1e-30f, 1e30f, -3.5f}, {1e-30f, 2e30f, 7.25f}, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoundingBox a;
    a.SetExtents(c.aLo, c.aHi);
    BoundingBox b;
    b.SetExtents(c.bLo, c.bHi);
    const BoundingBox merged = BoundingBox::Merge(a, b, 0.0f);
    BoundingBox out;
    BoundingBox::MergeCorners(a, b, out);
    BoundingBox inPlace = a;
    BoundingBox::MergeCorners(inPlace, b, inPlace);
    for (const BoundingBox* box : {&out, &inPlace}) {
      EXPECT_EQ(std::memcmp(&box->center, &merged.center, sizeof merged.center), 0);
      EXPECT_EQ(std::memcmp(box->corners, merged.corners, sizeof merged.corners), 0);
    }
  }
}

// The merge walks the first box's corners, then the second's, keeping the
// least and greatest as std::min(lo, p) and std::max(hi, p) do: the first
// of equal values stays (a zero keeps its sign) and a NaN met after the
// start is passed over. Corners set one by one, not from extents, so that
// the order shows.
TEST(BoundingBox, MergeCornersWalksTheCornersInOrderToTheBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vector3D a[8];
    Vector3D b[8];
  };
  const Case cases[] = {
      {"zeros of both signs",
       {{0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}, {0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f},
        {0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.0f}, {-0.0f, -0.0f, 0.0f}},
       {{-0.0f, 0.0f, 0.0f}, {0.0f, -0.0f, -0.0f}, {-0.0f, -0.0f, 0.0f}, {0.0f, 0.0f, -0.0f},
        {-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}, {-0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.0f}}},
      {"a NaN after the start",
       {{1, 2, 3}, {nan, -4, 5}, {-6, nan, 7}, {8, 9, nan}, {-1, -2, -3}, {4, 5, 6}, {0, 0, 0}, {2, 2, 2}},
       {{nan, nan, nan}, {-9, 9, -9}, {3, 3, 3}, {1e30f, -1e30f, 0.5f}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
      {"a NaN at the start",
       {{nan, 1, 2}, {-1, -1, -1}, {5, 5, 5}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}},
       {{-7, 7, -7}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}}},
      {"turned boxes",
       {{1.5f, 2.25f, -1}, {-3.125f, 0.5f, -1}, {-2.5f, -4, 0}, {2, -1.75f, 0}, {1.5f, 2.25f, 0},
        {-3.125f, 0.5f, 0}, {-2.5f, -4, -1}, {2, -1.75f, -1}},
       {{10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}, {10, -10, 10}, {10, 10, -10}, {-10, 10, -10},
        {-10, -10, -10}, {10, -10, -10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoundingBox a;
    BoundingBox b;
    std::copy(std::begin(c.a), std::end(c.a), a.corners);
    std::copy(std::begin(c.b), std::end(c.b), b.corners);
    Vector3D lo = a.corners[0];
    Vector3D hi = lo;
    for (const BoundingBox* box : {&a, &b}) {
      for (const Vector3D& p : box->corners) {
        lo = Vector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
      }
    }
    const Vector3D low(lo.x - 0.0f, lo.y - 0.0f, lo.z - 0.0f);
    const Vector3D high(hi.x + 0.0f, hi.y + 0.0f, hi.z + 0.0f);
    const Vector3D expected[8] = {{high.x, high.y, high.z}, {low.x, high.y, high.z}, {low.x, high.y, low.z},
                                  {high.x, high.y, low.z},  {high.x, low.y, high.z}, {low.x, low.y, high.z},
                                  {low.x, low.y, low.z},    {high.x, low.y, low.z}};
    const Vector3D centre((hi.x + lo.x) / 2.0f, (hi.y + lo.y) / 2.0f, (hi.z + lo.z) / 2.0f);
    BoundingBox out;
    BoundingBox::MergeCorners(a, b, out);
    BoundingBox inPlace = a;
    BoundingBox::MergeCorners(inPlace, b, inPlace);
    for (const BoundingBox* box : {&out, &inPlace}) {
      EXPECT_EQ(std::memcmp(box->corners, expected, sizeof expected), 0);
      EXPECT_EQ(std::memcmp(&box->center, &centre, sizeof centre), 0);
    }
  }
}

// A first box laid out by SetCorners (a merge's result, or extents) gives
// the same merge from two of its corners as from all eight: its lowest and
// highest the wrong way round, equal with zeros of both signs, NaNs and
// infinities on either side, and turned boxes, NaNs and zeros for the second.
TEST(BoundingBox, MergeIntoALaidOutBoxGivesWhatAllItsCornersGive) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -3.75f, 1e30f, -1e-30f, nan, inf, -inf};
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pick(0, 10);
  std::uniform_real_distribution<float> unit(-4.0f, 4.0f);
  const auto value = [&] { return pick(random) < 6 ? values[pick(random)] : unit(random); };
  for (int trial = 0; trial < 20000; ++trial) {
    BoundingBox a;
    a.SetExtents(Vector3D(value(), value(), value()), Vector3D(value(), value(), value()));
    if (trial % 2 == 0) {
      // A merge's own result, the box a scene node carries from one merge
      // to the next.
      BoundingBox first;
      for (Vector3D& corner : first.corners) corner = Vector3D(value(), value(), value());
      BoundingBox::MergeCorners(first, a, a);
    }
    BoundingBox b;
    for (Vector3D& corner : b.corners) corner = Vector3D(value(), value(), value());
    BoundingBox expected;
    BoundingBox::MergeCorners(a, b, expected);
    BoundingBox out;
    BoundingBox::MergeCornersIntoLaidOut(a, b, out);
    BoundingBox inPlace = a;
    BoundingBox::MergeCornersIntoLaidOut(inPlace, b, inPlace);
    for (const BoundingBox* box : {&out, &inPlace}) {
      ASSERT_EQ(std::memcmp(box->corners, expected.corners, sizeof expected.corners), 0) << "trial " << trial;
      ASSERT_EQ(std::memcmp(&box->center, &expected.center, sizeof expected.center), 0) << "trial " << trial;
    }
  }
}

TEST(BoundingBox, MergeOfNothingIsTheEmptyBox) {
  ExpectSameBox(BoundingBox::Merge(std::vector<BoundingBox>{}, 3), BoundingBox());
}

class FrustumTest : public ::testing::Test {
protected:
  void SetUp() override { frustum.SetPerspective(Math::PerspectiveMatrix(90, 1, 1, 100)); }
  // Moves and turns the camera; the middle of the view it then has.
  Vector3D MoveAndTurn() {
    frustum.Transform(Math::TranslationMatrix(3.0f, -2.0f, 5.0f) * Math::RotationMatrixZ(30.0f));
    Vector3D middle(0.0f, 0.0f, 0.0f);
    for (const Vector3D& corner : frustum.corners) middle = middle + corner * 0.125f;
    return middle;
  }
  // The point's signed distance from the plane, in plain floats.
  static float side(const Plane& plane, const Vector3D& p) {
    const Vector3D offset = p - plane.point;
    return plane.normal.x * offset.x + plane.normal.y * offset.y + plane.normal.z * offset.z;
  }
  Math::Frustum frustum;
};

TEST_F(FrustumTest, PerspectiveCornersAndPlanes) {
  const Vector3D corners[8] = {{1, 1, -1},      {-1, 1, -1},      {-100, 100, -100}, {100, 100, -100},
                               {1, -1, -1},     {-1, -1, -1},     {-100, -100, -100}, {100, -100, -100}};
  for (int i = 0; i < 8; ++i) ExpectNear(frustum.corners[i], corners[i], 2e-4f);

  const float h = 0.70710677f;
  const Vector3D normals[6] = {{0, -h, -h}, {0, h, -h}, {0, 0, -1}, {0, 0, 1}, {-h, 0, -h}, {h, 0, -h}};
  for (int i = 0; i < 6; ++i) ExpectNear(frustum.planes[i].normal, normals[i], 1e-6f);
  EXPECT_NEAR(frustum.planes[Math::Frustum::kNear].d, -1.0f, 1e-6f);
  EXPECT_NEAR(frustum.planes[Math::Frustum::kFar].d, 100.0f, 1e-3f);
  ExpectNear(frustum.planes[Math::Frustum::kNear].point, {0, 0, -1}, 1e-6f);
  ExpectNear(frustum.planes[Math::Frustum::kFar].point, {0, 0, -100}, 1e-3f);
}

TEST_F(FrustumTest, ClassifyBoxes) {
  struct Case {
    Vector3D lo, hi;
    Math::Classification expected;
  };
  const Case cases[] = {
      {{-1, -1, -11}, {1, 1, -9}, Math::INSIDE},
      {{0, -1, -11}, {20, 1, -9}, Math::INTERSECTING},          // through the right plane only
      {{-50, -1, 5}, {50, 1, 6}, Math::OUTSIDE},                // behind the camera, across left and right
      {{-1, -1, -200}, {1, 1, -150}, Math::OUTSIDE},            // beyond the far plane
      {{-500, -500, -50}, {500, 500, -40}, Math::INTERSECTING},  // wider than the view on all sides
      {{-1, 30, -11}, {1, 40, -9}, Math::OUTSIDE},              // above
  };
  for (const Case& c : cases) EXPECT_EQ(frustum.Classify(Box(c.lo, c.hi)), c.expected) << c.lo.x << " " << c.lo.z;
}

// The rule Classify states, corner by corner through ClassifyToPlane.
Math::Classification CornerByCorner(const Math::Frustum& frustum, const BoundingBox& box) {
  Math::Classification result = Math::INSIDE;
  for (const Plane& plane : frustum.planes) {
    int behind = 0;
    for (const Vector3D& corner : box.corners) behind += corner.ClassifyToPlane(plane) == Math::BEHIND ? 1 : 0;
    if (behind == 8) return Math::OUTSIDE;
    if (behind > 0) result = Math::INTERSECTING;
  }
  return result;
}

TEST_F(FrustumTest, CornersNearAPlanesAnchorCountAsOnIt) {
  // Just behind the near plane, but every corner within 0.05 of its anchor:
  // no corner lies behind any plane.
  const BoundingBox box = Box({-0.01f, -0.01f, -0.99f}, {0.01f, 0.01f, -0.98f});
  EXPECT_EQ(frustum.Classify(box), Math::INSIDE);
  EXPECT_EQ(frustum.Classify(Box({-0.01f, -0.01f, -0.9f}, {0.01f, 0.01f, -0.89f})), Math::OUTSIDE);
}

TEST_F(FrustumTest, ClassifyAgreesWithEveryCornerTakenAlone) {
  // Corners scattered about the planes' anchors at scales on both sides of
  // the anchor distance, some exactly on a plane and some not numbers, under
  // a moved and turned camera.
  Math::Matrix4x4 camera = Math::TranslationMatrix(3.0f, -2.0f, 5.0f) * Math::RotationMatrixZ(30.0f);
  frustum.Transform(camera);
  std::mt19937 random(11);
  const float scales[] = {0.0f, 0.01f, 0.0288f, 0.0289f, 0.049f, 0.051f, 1.0f, 60.0f};
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, 63);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int outside = 0, intersecting = 0, inside = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    BoundingBox box;
    const int planeIndex = pick(random) % 6;
    const float scale = scales[pick(random) % 8];
    for (Vector3D& corner : box.corners) {
      const Vector3D& anchor = frustum.planes[(pick(random) % 4 == 0) ? pick(random) % 6 : planeIndex].point;
      corner = Vector3D(anchor.x + scale * unit(random), anchor.y + scale * unit(random),
                        anchor.z + scale * unit(random));
      const int special = pick(random);
      if (special == 0) corner.x = nan;
      if (special == 1) corner = anchor;
    }
    const Math::Classification expected = CornerByCorner(frustum, box);
    outside += expected == Math::OUTSIDE;
    intersecting += expected == Math::INTERSECTING;
    inside += expected == Math::INSIDE;
    ASSERT_EQ(frustum.Classify(box), expected) << "trial " << trial;
  }
  // The cases reach every answer.
  EXPECT_GT(outside, 100);
  EXPECT_GT(intersecting, 100);
  EXPECT_GT(inside, 100);
}

TEST_F(FrustumTest, BoxesReachingAPlaneFarFromItsAnchorClassifyAsTheirCorners) {
  // Turned boxes of sprite sizes inside the view, each moved until its
  // lowest corner sits on one plane or a hair either side of it, far from
  // the anchors so every corner counts: a box wholly inside must come out
  // INSIDE, one corner across makes it INTERSECTING, exactly as the corners
  // taken one by one say. Some boxes, and some planes, carry a coordinate
  // that is not a number or infinite.
  const Vector3D middle = MoveAndTurn();
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> along(0.05f, 0.95f);
  std::uniform_int_distribution<int> pick(0, 63);
  const float sizes[] = {0.5f, 1.0f, 32.0f, 300.0f};
  const float hairs[] = {-1e-3f, -1e-5f, -1e-6f, 0.0f, 1e-6f, 1e-5f, 1e-3f, 1.0f};
  int inside = 0, intersecting = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const Plane& plane = frustum.planes[pick(random) % 6];
    // A point of the view, put on the plane.
    const Vector3D& far = frustum.corners[pick(random) % 8];
    const Vector3D inner = middle + (far - middle) * along(random);
    const Vector3D onPlane = inner - plane.normal * side(plane, inner);
    BoundingBox box;
    const float size = sizes[pick(random) % 4];
    const Vector3D u(unit(random), unit(random), unit(random));
    const Vector3D v(unit(random), unit(random), unit(random));
    for (int i = 0; i < 8; ++i) {
      box.corners[i] = onPlane + u * (size * ((i & 1) ? 0.5f : -0.5f)) + v * (size * ((i & 2) ? 0.5f : -0.5f)) +
                       plane.normal * (size * ((i & 4) ? 1.0f : 0.0f));
    }
    float lowest = side(plane, box.corners[0]);
    for (const Vector3D& corner : box.corners) lowest = std::min(lowest, side(plane, corner));
    const Vector3D shift = plane.normal * (hairs[pick(random) % 8] - lowest);
    for (Vector3D& corner : box.corners) corner = corner + shift;
    const int special = pick(random);
    if (special == 0) box.corners[pick(random) % 8].y = std::numeric_limits<float>::quiet_NaN();
    if (special == 1) box.corners[pick(random) % 8].z = std::numeric_limits<float>::infinity();
    // Or a plane of the view with an infinite or missing number in it.
    Math::Frustum odd = frustum;
    const float oddValues[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
    if (special == 2) odd.planes[pick(random) % 6].normal.x = oddValues[pick(random) % 3];
    if (special == 3) odd.planes[pick(random) % 6].point.z = oddValues[pick(random) % 3];
    const Math::Frustum& view = (special == 2 || special == 3) ? odd : frustum;
    const Math::Classification expected = CornerByCorner(view, box);
    inside += expected == Math::INSIDE;
    intersecting += expected == Math::INTERSECTING;
    ASSERT_EQ(view.Classify(box), expected) << "trial " << trial;
  }
  EXPECT_GT(inside, 1000);
  EXPECT_GT(intersecting, 1000);
}

// The box whose corners are the matrix times the corners of [lo, hi], each
// summed as a node's bounding volume sums them.
BoundingBox MovedBox(const Math::Matrix4x4& matrix, Vector3D lo, Vector3D hi) {
  BoundingBox box = Box(lo, hi);
  for (Vector3D& corner : box.corners) corner = matrix * corner;
  return box;
}

TEST_F(FrustumTest, SurelyNotOutsideOnlyWhereClassifyFindsSomeCornerIn) {
  const Vector3D middle = MoveAndTurn();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  // Plain cases: a sprite box (the unit square, z from -1 to 0) placed by a
  // matrix that scales and moves it.
  struct Case {
    const char* what;
    Vector3D at;
    float size;
    bool sure;
  };
  const Vector3D lo(-0.5f, -0.5f, -1.0f), hi(0.5f, 0.5f, 0.0f);
  const Case cases[] = {
      {"well inside", middle, 1.0f, true},
      {"large, still inside", middle, 10.0f, true},
      {"beyond the far plane", middle + (frustum.corners[2] - middle) * 3.0f, 1.0f, false},
      {"behind the camera", Vector3D(3.0f, -2.0f, 50.0f), 1.0f, false},
      {"wider than the view, about its middle", middle, 1000.0f, true},
      {"across the far plane, its middle beyond", Vector3D(3.0f, -2.0f, -94.7f), 1.0f, false},
      {"not a number", Vector3D(nan, 0.0f, -10.0f), 1.0f, false},
      {"infinitely far", Vector3D(inf, 0.0f, -10.0f), 1.0f, false},
      {"infinitely big", middle, inf, false},
  };
  for (const Case& c : cases) {
    const Math::Matrix4x4 matrix = Math::TranslationMatrix(c.at.x, c.at.y, c.at.z) * Math::ScaleMatrix(c.size, c.size, 1);
    EXPECT_EQ(frustum.SurelyNotOutside(matrix, lo, hi), c.sure) << c.what;
  }

  // The planes are public: one changed in place (on a copy that has
  // answered before) is followed, and so is its change back.
  Math::Frustum copy = frustum;
  const Math::Matrix4x4 inMiddle = Math::TranslationMatrix(middle.x, middle.y, middle.z);
  Plane& far = copy.planes[Math::Frustum::kFar];
  const Vector3D farAnchor = far.point;
  const struct {
    Vector3D anchor;
    bool sure;
  } moves[] = {{farAnchor, true}, {farAnchor + far.normal * 1000.0f, false}, {farAnchor, true}};
  for (const auto& move : moves) {
    far.point = move.anchor;
    EXPECT_EQ(copy.SurelyNotOutside(inMiddle, lo, hi), move.sure) << move.anchor.z;
  }

  // Turned and skewed boxes of many sizes moved until their lowest corner
  // sits a hair either side of a plane (or well inside): whenever the quick
  // answer is yes, the corners must not all lie behind any plane.
  std::mt19937 random(23);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> along(0.05f, 0.95f);
  std::uniform_int_distribution<int> pick(0, 63);
  const float sizes[] = {1e-3f, 0.5f, 1.0f, 32.0f, 300.0f, 1e6f};
  const float hairs[] = {-1e-3f, -1e-6f, 0.0f, 1e-6f, 1e-4f, 1e-2f, 1.0f, 100.0f};
  int sure = 0, sureInside = 0, notSure = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const Plane& plane = frustum.planes[pick(random) % 6];
    const Vector3D inner = middle + (frustum.corners[pick(random) % 8] - middle) * along(random);
    const float size = sizes[pick(random) % 6];
    Math::Matrix4x4 matrix;
    for (int column = 0; column < 3; ++column) {
      for (int r = 0; r < 3; ++r) matrix.m[4 * column + r] = size * unit(random);
    }
    Vector3D boxLo(unit(random), unit(random), unit(random)), boxHi = boxLo;
    boxHi = Vector3D(boxLo.x + std::fabs(unit(random)), boxLo.y + std::fabs(unit(random)), boxLo.z);
    if (pick(random) % 2 == 0) boxLo = lo, boxHi = hi;
    // Placed so the lowest corner is the hair from the plane.
    matrix.m[12] = inner.x;
    matrix.m[13] = inner.y;
    matrix.m[14] = inner.z;
    float lowest = inf;
    for (const Vector3D& corner : MovedBox(matrix, boxLo, boxHi).corners) lowest = std::min(lowest, side(plane, corner));
    const Vector3D shift = plane.normal * (hairs[pick(random) % 8] - lowest);
    matrix.m[12] += shift.x;
    matrix.m[13] += shift.y;
    matrix.m[14] += shift.z;
    const int special = pick(random);
    if (special == 0) matrix.m[pick(random) % 16] = nan;
    if (special == 1) matrix.m[pick(random) % 16] = inf;
    Math::Frustum odd = frustum;
    if (special == 2) odd.planes[pick(random) % 6].normal.y = nan;
    if (special == 3) odd.planes[pick(random) % 6].point.x = -inf;
    const Math::Frustum& view = (special == 2 || special == 3) ? odd : frustum;
    const Math::Classification full = view.Classify(MovedBox(matrix, boxLo, boxHi));
    if (view.SurelyNotOutside(matrix, boxLo, boxHi)) {
      ++sure;
      sureInside += full == Math::INSIDE;
      ASSERT_NE(full, Math::OUTSIDE) << "trial " << trial;
    } else {
      ++notSure;
    }
  }
  // The quick answer settles most boxes, some of them across a plane.
  EXPECT_GT(sure, 5000);
  EXPECT_GT(sure - sureInside, 500);
  EXPECT_GT(notSure, 1000);
}

TEST_F(FrustumTest, TransformMovesPlanesAndCornersIntoTheWorld) {
  frustum.Transform(Math::TranslationMatrix(10, 0, 0));
  ExpectNear(frustum.corners[0], {11, 1, -1}, 1e-5f);
  ExpectNear(frustum.planes[Math::Frustum::kNear].normal, {0, 0, -1}, 1e-6f);
  EXPECT_EQ(frustum.Classify(Box({9, -1, -11}, {11, 1, -9})), Math::INSIDE);
  EXPECT_EQ(frustum.Classify(Box({-16, -1, -11}, {-14, 1, -9})), Math::OUTSIDE);

  // A camera turned a quarter about y looks down -x.
  Math::Frustum turned;
  turned.SetPerspective(Math::PerspectiveMatrix(90, 1, 1, 100));
  Math::Matrix4x4 aboutY;  // +90 degrees about y: z goes to x
  aboutY.m[0] = 0;
  aboutY.m[2] = -1;
  aboutY.m[8] = 1;
  aboutY.m[10] = 0;
  turned.Transform(aboutY);
  EXPECT_EQ(turned.Classify(Box({-11, -1, -1}, {-9, 1, 1})), Math::INSIDE);
  EXPECT_EQ(turned.Classify(Box({-1, -1, -11}, {1, 1, -9})), Math::OUTSIDE);
}

}  // namespace

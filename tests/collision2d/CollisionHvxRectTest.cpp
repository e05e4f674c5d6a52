/*
 * Checks the rectangle helpers of the collision code against small tables of numbers: overlap,
 * intersection, union, rotation with translation, and saving to bytes. Sides come in the order
 * top, left, right, bottom, with y growing upwards, so top is the larger y. The rectangles are
 * plain values, and no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include "collision2d/Collision_HvxRect.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace {

using Collision2D::HvxRect;

// HvxRect(top, left, right, bottom)
struct PairCase {
  const char* name;
  HvxRect a, b;
  bool overlaps;
  bool intersects;
};

// Overlaps counts touching edges and corners, while Intersect wants at least 1 unit shared on both
// axes: a width of 10 - 9 = 1 passes, but a height of 10 - 9.1 = 0.9 does not.
TEST(HvxRectTest, OverlapAndIntersectCases) {
  const PairCase cases[] = {
      {"apart", {10, 0, 10, 0}, {10, 20, 30, 0}, false, false},
      {"shared vertical edge", {10, 0, 10, 0}, {10, 10, 20, 0}, true, false},
      {"shared horizontal edge", {10, 0, 10, 0}, {20, 0, 10, 10}, true, false},
      {"corner touch", {10, 0, 10, 0}, {20, 10, 20, 10}, true, false},
      {"overlap 0.5 wide", {10, 0, 10, 0}, {10, 9.5f, 20, 0}, true, false},
      {"overlap exactly 1 wide", {10, 0, 10, 0}, {10, 9, 20, 0}, true, true},
      {"overlap 1 wide but 0.9 high", {10, 0, 10, 0}, {20, 9, 20, 9.1f}, true, false},
      {"a inside b", {5, 2, 4, 1}, {10, 0, 10, 0}, true, true},
      {"b inside a", {10, 0, 10, 0}, {5, 2, 4, 1}, true, true},
      {"apart on y only", {10, 0, 10, 0}, {30, 0, 10, 20}, false, false},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Collision2D::Overlaps(c.a, c.b), c.overlaps);
    EXPECT_EQ(Collision2D::Overlaps(c.b, c.a), c.overlaps);
    HvxRect out;
    EXPECT_EQ(Collision2D::Intersect(c.a, c.b, out), c.intersects);
  }
}

TEST(HvxRectTest, IntersectWritesOutputEvenWhenFalse) {
  HvxRect out(-1, -1, -1, -1);
  // The output gets the smaller top and right and the larger left and bottom, here 0.5 wide, so
  // the return value and not the output tells whether the two intersect.
  EXPECT_FALSE(Collision2D::Intersect({10, 0, 10, 0}, {10, 9.5f, 20, 2}, out));
  EXPECT_EQ(out, HvxRect(10, 9.5f, 10, 2));
}

TEST(HvxRectTest, UnionTakesOuterSides) {
  HvxRect out;
  Collision2D::Union({10, 0, 5, 2}, {4, -3, 1, -1}, out);
  EXPECT_EQ(out, HvxRect(10, -3, 5, -1));
}

TEST(HvxRectTest, TransformRectangleCases) {
  const HvxRect in(1, 0, 2, 0);  // left 0, right 2, bottom 0, top 1
  struct Case {
    const char* name;
    float angle;
    Math::Vector2D position;
    HvxRect expected;
  };
  const Case cases[] = {
      {"90 degrees", 90.0f, {0, 0}, {2, -1, 0, 0}},
      {"90 degrees moved", 90.0f, {10, 20}, {22, 9, 10, 20}},
      {"0 only translates", 0.0f, {3, 4}, {5, 3, 5, 4}},
      {"360 only translates", 360.0f, {3, 4}, {5, 3, 5, 4}},
      {"180 degrees", 180.0f, {0, 0}, {0, -2, 0, -1}},
      {"-360 rotates (about nothing)", -360.0f, {0, 0}, {1, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HvxRect out;
    // At 90 degrees x, y becomes -y, x, so the box 2 wide and 1 high spans x -1 to 0 and y 0 to 2.
    // The position is added afterwards, giving left 10 - 1 = 9 and top 20 + 2 = 22.
    Collision2D::TransformRectangle(in, out, c.position, c.angle);
    EXPECT_NEAR(out.top, c.expected.top, 1e-5f);
    EXPECT_NEAR(out.left, c.expected.left, 1e-5f);
    EXPECT_NEAR(out.right, c.expected.right, 1e-5f);
    EXPECT_NEAR(out.bottom, c.expected.bottom, 1e-5f);
  }
}

TEST(HvxRectTest, ExactZeroAndFullTurnSkipRotationBitForBit) {
  const HvxRect in(1.3f, -0.7f, 2.9f, -5.1f);
  HvxRect at360, at0;
  Collision2D::TransformRectangle(in, at360, {0, 0}, 360.0f);
  Collision2D::TransformRectangle(in, at0, {0, 0}, 0.0f);
  // Compared without a tolerance, since a pass through sine and cosine could change the last bits.
  EXPECT_EQ(at360, in);
  EXPECT_EQ(at0, in);
  HvxRect almost;
  Collision2D::TransformRectangle(in, almost, {0, 0}, 359.9f);
  EXPECT_FALSE(almost == in);
}

TEST(HvxRectTest, CornersBeyondTheMarkersDoNotRegister) {
  // Rotated by 90 degrees every corner lies below -99999 on x: the minimum
  // follows them, but none is strictly larger than the -99999 the maximum
  // starts from.
  HvxRect out;
  Collision2D::TransformRectangle({200000, 0, 1, 100000}, out, {0, 0}, 90.0f);
  EXPECT_NEAR(out.left, -200000.0f, 1.0f);
  EXPECT_EQ(out.right, -99999.0f);
}

TEST(HvxRectTest, StreamsSixteenBytesAndRoundTrips) {
  const HvxRect r(1.5f, -2, 3, -4.25f);
  const CollisionTest::Bytes bytes = CollisionTest::SaveBytes(r);
  ASSERT_EQ(bytes.size(), 16u);
  HvxRect back;
  ASSERT_TRUE(CollisionTest::LoadAll(back, bytes));
  EXPECT_EQ(back, r);
  // Truncated: fails and keeps the old values.
  HvxRect kept(7, 7, 7, 7);
  // Ten bytes hold two sides and half of a third, so the two complete ones must not reach the
  // target either.
  EXPECT_FALSE(CollisionTest::TryLoad(kept, CollisionTest::Bytes(bytes.begin(), bytes.begin() + 10)));
  EXPECT_EQ(kept, HvxRect(7, 7, 7, 7));
}

}  // namespace

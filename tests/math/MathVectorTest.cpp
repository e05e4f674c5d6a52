/*
 * Pins down the numeric behaviour of vectors, colours and quaternions, above all at the edges:
 * zero or tiny lengths, points exactly on a boundary, and arguments that are written back to the
 * caller. Inputs such as 3-4-5 triangles keep many results exact, and tolerances appear where
 * trigonometry or division by a length can round. Each test builds its own values, so the order of
 * the tests does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Math_Circle2D.h"
#include "math/Math_Color.h"
#include "math/Math_Line2D.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Quaternion.h"
#include "math/Math_Ray2D.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"
#include "tests/math/MathTestSupport.h"

namespace {

using Math::Vector2D;
using Math::Vector3D;
using MathTest::ExpectNear;

TEST(Vector2D, NormalizeLeavesVectorsShorterThanEpsilonAlone) {
  struct Case {
    Vector2D in;
    Vector2D out;
  };
  const Case cases[] = {
      {{0.0003f, 0.0f}, {0.0003f, 0.0f}},
      {{0.0f, 0.0f}, {0.0f, 0.0f}},
      {{0.0f, 0.001f}, {0.0f, 1.0f}},
      {{0.0005f, 0.0f}, {1.0f, 0.0f}},  // the bound itself is long enough
      {{-3.0f, 4.0f}, {-0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    // Normalize works in place, so each const case is copied first.
    Vector2D v = c.in;
    v.Normalize();
    ExpectNear(v, c.out, 1e-6f);
  }
}

TEST(Vector2D, NormalizedIsZeroSafe) {
  EXPECT_EQ(Math::Normalized(Vector2D(0.0f, 0.0f)), Vector2D(0.0f, 0.0f));
  ExpectNear(Math::Normalized(Vector2D(3.0f, 4.0f)), Vector2D(0.6f, 0.8f), 1e-7f);
  // Unlike Normalize, tiny vectors still become unit vectors.
  ExpectNear(Math::Normalized(Vector2D(0.0003f, 0.0f)), Vector2D(1.0f, 0.0f), 1e-7f);
}

TEST(Vector2D, ArithmeticFormsAgree) {
  const Vector2D a(1.5f, -2.0f), b(0.25f, 4.0f);
  EXPECT_EQ(a - b, Math::Subtract(a, b));
  EXPECT_EQ(a * 2.0f, 2.0f * a);
  EXPECT_EQ(a.Dot(b), Math::Dot(a, b));
  // Perpendicular is a quarter turn counter-clockwise: (x, y) becomes (-y, x).
  EXPECT_EQ(Vector2D(3.0f, 4.0f).Perpendicular(), Vector2D(-4.0f, 3.0f));
  EXPECT_EQ(Vector2D(3.0f, 4.0f).Length(), 5.0f);
  // Both ends of the range are inclusive. The values are exact in binary, so 1.5 and 0.5 sit
  // precisely on the bounds and 1.5625 is clearly past one.
  EXPECT_TRUE(Math::IsWithin(1.5f, 1.0f, 0.5f));
  EXPECT_TRUE(Math::IsWithin(0.5f, 1.0f, 0.5f));
  EXPECT_FALSE(Math::IsWithin(1.5625f, 1.0f, 0.5f));
}

TEST(Vector2D, ClassifyToCircleAnswersOnTheRimExactly) {
  const Math::Circle2D circle(Vector2D(1.0f, 1.0f), 5.0f);
  // The offset from the centre is (3, 4), whose length is exactly the radius 5.
  EXPECT_EQ(Vector2D(4.0f, 5.0f).ClassifyToCircle(circle), Math::INTERSECTING);
  EXPECT_EQ(Vector2D(1.0f, 1.0f).ClassifyToCircle(circle), Math::INSIDE);
  EXPECT_EQ(Vector2D(10.0f, 1.0f).ClassifyToCircle(circle), Math::OUTSIDE);
}

TEST(Vector2D, DistanceToLineForms) {
  const Vector2D p(3.0f, 4.0f);
  Vector2D foot(-7.0f, -7.0f);

  // The second vector is a direction, not an end point, and need not be unit length: (2, 0) still
  // gives the true distance 4.
  EXPECT_EQ(p.DistanceToLine(Vector2D(0.0f, 0.0f), Vector2D(2.0f, 0.0f), foot), 4.0f);
  EXPECT_EQ(foot, Vector2D(3.0f, 0.0f));

  // A zero direction makes the line its point.
  EXPECT_EQ(p.DistanceToLine(Vector2D(0.0f, 0.0f), Vector2D(0.0f, 0.0f), foot), 5.0f);
  EXPECT_EQ(foot, Vector2D(0.0f, 0.0f));

  foot = Vector2D(-1.0f, -1.0f);
  EXPECT_EQ(p.DistanceToLine(Math::Line2D(Vector2D(1.0f, 1.0f), Vector2D(0.0f, 3.0f)), foot), 2.0f);
  EXPECT_EQ(foot, Vector2D(1.0f, 4.0f));

  foot = Vector2D(-1.0f, -1.0f);
  EXPECT_EQ(p.DistanceToLine(Math::Ray2D(Vector2D(0.0f, 0.0f), Vector2D(0.0f, -1.0f)), foot), 3.0f);
  EXPECT_EQ(foot, Vector2D(0.0f, 4.0f));  // the carrier, not just the ray's half

  // Ray or line with a zero direction: the foot the caller passed stays and
  // the distance is measured to it.
  foot = Vector2D(3.0f, 1.0f);
  // From (3, 4) to the foot passed in, (3, 1), is 3; measuring to the ray's origin would give 5.
  // In this case foot is an input too, so callers must set it beforehand.
  EXPECT_EQ(p.DistanceToLine(Math::Ray2D(Vector2D(0.0f, 0.0f), Vector2D(0.0f, 0.0f)), foot), 3.0f);
  EXPECT_EQ(foot, Vector2D(3.0f, 1.0f));
  foot = Vector2D(0.0f, 4.0f);
  EXPECT_EQ(p.DistanceToLine(Math::Line2D(Vector2D(9.0f, 9.0f), Vector2D(0.0f, 0.0f)), foot), 3.0f);
  EXPECT_EQ(foot, Vector2D(0.0f, 4.0f));
}

TEST(Vector3D, NormalizeOnlyGuardsExactZeroAndCrossFollowsRightHand) {
  Vector3D zero;
  zero.Normalize();
  EXPECT_EQ(zero, Vector3D(0.0f, 0.0f, 0.0f));
  // Vector2D::Normalize would leave this same length untouched.
  Vector3D tiny(0.0003f, 0.0f, 0.0f);
  tiny.Normalize();
  EXPECT_EQ(tiny, Vector3D(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(Math::Cross(1, 0, 0, 0, 1, 0), Vector3D(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Math::Cross(0, 1, 0, 1, 0, 0), Vector3D(0.0f, 0.0f, -1.0f));
}

TEST(Color, DefaultsAndConstants) {
  EXPECT_EQ(Math::Color(), Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Math::Color::Black, Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Math::Color::White, Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
  Math::Color c;
  // Comparing addresses checks that Set returns the object itself and not a copy, so calls can be
  // chained.
  EXPECT_EQ(&c.Set(Math::Color::White), &c);
  EXPECT_EQ(c, Math::Color::White);
}

TEST(Quaternion, FromAxisAngleNormalizesTheAxisArgument) {
  Vector3D axis(0.0f, 0.0f, 2.0f);
  const Math::Quaternion q = Math::QuaternionFromAxisAngle(axis, 180.0f);
  // The caller's axis is overwritten with its unit form, which is why it has to be a non-const
  // variable. Angles are in degrees: 180 gives w = cos 90° = 0 and z = sin 90° = 1.
  EXPECT_EQ(axis, Vector3D(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(q.w, 0.0f, 1e-6f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_NEAR(q.z, 1.0f, 1e-6f);
}

TEST(Quaternion, ProductsComposeRotationsAndUndoThem) {
  struct Case {
    Vector3D axis;
    float first;
    float second;
  };
  const Case cases[] = {
      {{0, 0, 1}, 30.0f, 60.0f},
      {{1, 2, 3}, 45.0f, -45.0f},
      {{0, 1, 0}, 170.0f, 25.0f},
  };
  for (const Case& c : cases) {
    Vector3D axis = c.axis;
    Math::Quaternion q = Math::QuaternionFromAxisAngle(axis, c.first);
    // Both turns share one axis, so their half angles simply add and the order of the factors does
    // not show here. For 170 + 25 the half angle is 97.5°, so w is about -0.13; flipping the
    // quaternion to a positive w would fail the comparison.
    q *= Math::QuaternionFromAxisAngle(axis, c.second);
    const Math::Quaternion expected = Math::QuaternionFromAxisAngle(axis, c.first + c.second);
    EXPECT_NEAR(q.w, expected.w, 1e-6f);
    EXPECT_NEAR(q.x, expected.x, 1e-6f);
    EXPECT_NEAR(q.y, expected.y, 1e-6f);
    EXPECT_NEAR(q.z, expected.z, 1e-6f);
  }
}

TEST(Quaternion, HamiltonProductUsesBothFactorsAsTheyWere) {
  // i * j = k, j * i = -k.
  Math::Quaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
  // The product is written into the left factor, so copies keep i and j intact for the later
  // products.
  Math::Quaternion ij = i;
  ij *= j;
  EXPECT_EQ(ij.w, 0.0f);
  EXPECT_EQ(ij.z, 1.0f);
  Math::Quaternion ji = j;
  ji *= i;
  EXPECT_EQ(ji.z, -1.0f);
  // Here both factors are the same object. A product that stored w = -1 before computing x would
  // get -1*1 + 1*-1 = -2 instead of 0.
  Math::Quaternion self = i;
  self *= self;  // i * i = -1
  EXPECT_EQ(self.w, -1.0f);
  EXPECT_EQ(self.x, 0.0f);
}

TEST(Quaternion, NormalizeLeavesZeroAlone) {
  Math::Quaternion zero(0, 0, 0, 0);
  zero.Normalize();
  EXPECT_EQ(zero.w, 0.0f);
  // The constructor takes w, x, y, z, so this has y = 3, z = 4 and length 5.
  Math::Quaternion q(0, 0, 3, 4);
  q.Normalize();
  EXPECT_NEAR(q.y, 0.6f, 1e-7f);
  EXPECT_NEAR(q.z, 0.8f, 1e-7f);
}

TEST(Quaternion, MatrixIsTheRotationMatrixOfTheOppositeAngle) {
  // The element layout makes the matrix of a turn by a about z the
  // column-order matrix of a turn by -a.
  for (float degrees : {0.0f, 30.0f, 90.0f, -135.0f}) {
    Vector3D axis(0, 0, 1);
    Math::Matrix4x4 fromQuaternion;
    Math::ToMatrix(Math::QuaternionFromAxisAngle(axis, degrees), fromQuaternion);
    // Cosine is the same for both signs of the angle, so only the sine elements reveal the
    // direction of the turn; at 0 degrees the two directions coincide.
    const Math::Matrix4x4 expected = Math::RotationMatrixZ(-degrees);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromQuaternion.m[i], expected.m[i], 1e-6f) << degrees << " " << i;
  }
}

}  // namespace

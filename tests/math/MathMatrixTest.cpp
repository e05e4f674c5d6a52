/*
 * Pins down the layout and arithmetic of the 4x4 and 3x3 matrices: where the translation sits, in
 * which order a product applies its factors, and when an inverse is refused. The 4x4 stores its
 * elements column by column with the translation in 12 to 14, the 3x3 row by row with it in 2 and
 * 5, so an index means something different in each. The inverse functions differ in their
 * thresholds and in what they leave behind on refusal, and are therefore tested separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "math/Math_Matrix3x3.h"
#include "math/Math_Matrix4x4.h"
#include "tests/math/MathTestSupport.h"

namespace {

using Math::Matrix3x3;
using Math::Matrix4x4;
using Math::Vector2D;
using Math::Vector3D;
using MathTest::ExpectNear;

// Elements 0, 5, 10 and 15 are the diagonal in row and column order alike. The rest keep their
// default values, which have to be zeros for the determinant to be d0 * d1 * d2 * d3.
Matrix4x4 Diagonal4(float d0, float d1, float d2, float d3) {
  Matrix4x4 m;
  m.m[0] = d0;
  m.m[5] = d1;
  m.m[10] = d2;
  m.m[15] = d3;
  return m;
}

void ExpectMatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

TEST(Matrix4x4, ColumnOrderTransforms) {
  const Matrix4x4 t = Math::TranslationMatrix(1, 2, 3);
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  // Products apply right to left: scale first, then move.
  EXPECT_EQ((t * Math::ScaleMatrix(2, 2, 2)) * Vector3D(1, 1, 1), Vector3D(3, 4, 5));
  // With the factors swapped the move comes first: (1 + 1) * 2 = 4, (1 + 2) * 2 = 6, (1 + 3) * 2 =
  // 8.
  EXPECT_EQ((Math::ScaleMatrix(2, 2, 2) * t) * Vector3D(1, 1, 1), Vector3D(4, 6, 8));
  // Counter-clockwise about z.
  ExpectNear(Math::RotationMatrixZ(90) * Vector3D(1, 0, 0), Vector3D(0, 1, 0), 1e-6f);
  Matrix4x4 made;
  Math::MakeRotationMatrixZ(made, 30);
  EXPECT_EQ(made, Math::RotationMatrixZ(30));

  const Math::Vector4D v = t * Math::Vector4D(1, 1, 1, 0);  // directions ignore translation
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.w, 0.0f);
  // w multiplies the translation: x = 1 + 1 * 2 = 3 and z = 1 + 3 * 2 = 7. No division by w
  // follows, so w comes out as 2.
  const Math::Vector4D p = t * Math::Vector4D(1, 1, 1, 2);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.z, 7.0f);
  EXPECT_EQ(p.w, 2.0f);
}

TEST(Matrix4x4, ProjectionElements) {
  // The values fit a 90 degree field of view in y, aspect 2, near 1 and far 100: 1 / tan(45) = 1
  // gives element 5, halved by the aspect for element 0, and the depth terms are (100 + 1) / (1 -
  // 100) and 2 * 100 * 1 / (1 - 100).
  const Matrix4x4 p = Math::PerspectiveMatrix(90, 2, 1, 100);
  EXPECT_FLOAT_EQ(p.m[0], 0.5f);
  EXPECT_FLOAT_EQ(p.m[5], 1.0f);
  EXPECT_EQ(p.m[10], 101.0f / -99.0f);
  // Together with the 0 in element 15 this makes the resulting w equal to -z, which the
  // perspective divide relies on.
  EXPECT_EQ(p.m[11], -1.0f);
  EXPECT_EQ(p.m[14], 200.0f / -99.0f);
  EXPECT_EQ(p.m[15], 0.0f);

  Matrix4x4 o;
  Math::OrthographicMatrix(o, 0, 800, 0, 600);
  EXPECT_EQ(o.m[0], 2.0f / 800.0f);
  EXPECT_EQ(o.m[5], 2.0f / 600.0f);
  EXPECT_EQ(o.m[10], -1.0f);
  EXPECT_EQ(o.m[12], -1.0f);
  EXPECT_EQ(o.m[13], -1.0f);
  EXPECT_EQ(o.m[15], 1.0f);
  // The far corner of the 800 by 600 area lands on 800 * 2 / 800 - 1 = 1, and likewise in y.
  ExpectNear(o * Vector3D(800, 600, 0), Vector3D(1, 1, 0), 1e-6f);
}

TEST(Matrix4x4, DeterminantTransposeAndMultiply) {
  EXPECT_EQ(Math::ScaleMatrix(2, 3, 4).Determinant(), 24.0f);
  EXPECT_EQ(Math::IdentityMatrix().Determinant(), 1.0f);
  Matrix4x4 t = Math::TranslationMatrix(1, 2, 3);
  t.Transpose();
  // Element 12 is row 0 of column 3, so transposing sends it to row 3 of column 0, which is
  // element 3; 13 goes to 7 and 14 to 11 in the same way.
  EXPECT_EQ(t.m[3], 1.0f);
  EXPECT_EQ(t.m[7], 2.0f);
  EXPECT_EQ(t.m[11], 3.0f);
  EXPECT_EQ(t.m[12], 0.0f);
  Matrix4x4 scaled;
  Math::Multiply(scaled, Math::TranslationMatrix(1, 2, 3), 2.0f);
  EXPECT_EQ(scaled.m[0], 2.0f);
  EXPECT_EQ(scaled.m[14], 6.0f);
}

// Every element of a product is m[r] * o[4c], then the products of k = 1,
// 2, 3 added one at a time: scene transforms and the physics that reads
// them depend on those bits, whatever instructions compute them. Rounding
// shows any other order; zeros of both signs and NaNs ride along.
TEST(Matrix4x4, ProductSumsEachElementInColumnOrderToTheBit) {
  // Odd elements are about 1e8 times larger than even ones, so the small terms are partly lost in
  // a sum and the order of adding shows in the last bits.
  Matrix4x4 rounding;
  for (int i = 0; i < 16; ++i) rounding.m[i] = (i % 2 ? 1e8f : 1.0f) / static_cast<float>(3 + i);
  // Terms of nearly equal size and mixed sign cancel, which brings rounding errors made earlier in
  // the sum up into the result.
  Matrix4x4 cancelling;
  for (int i = 0; i < 16; ++i) cancelling.m[i] = (i % 3 ? -1.0f : 1.0f) * (1e7f + static_cast<float>(i) * 0.37f);
  // The infinity in element 3 makes further NaNs when it meets a zero of the other matrix, so NaNs
  // also arise where none was put in.
  Matrix4x4 special = Math::TranslationMatrix(-0.0f, 0.0f, 5.0f);
  special.m[5] = std::numeric_limits<float>::quiet_NaN();
  special.m[10] = -0.0f;
  special.m[3] = std::numeric_limits<float>::infinity();
  const Matrix4x4 turned = Math::TranslationMatrix(3.25f, -7.5f, 0.125f) * Math::RotationMatrixZ(33.0f);
  const Matrix4x4 matrices[] = {Math::IdentityMatrix(), rounding, cancelling, special, turned};
  for (const Matrix4x4& a : matrices) {
    for (const Matrix4x4& b : matrices) {
      const Matrix4x4 product = a * b;
      for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
          // Being volatile, each partial sum is stored as a float and read back, so the compiler
          // can neither carry it at a wider precision nor regroup the additions.
          volatile float sum = a.m[r] * b.m[4 * c];  // one rounding per step
          for (int k = 1; k < 4; ++k) sum = sum + a.m[4 * k + r] * b.m[4 * c + k];
          const float expected = sum;
          const float actual = product.m[4 * c + r];
          // Which NaN comes out is the compiler's choice of operand order
          // (it may swap an addition's); that one comes out is not.
          if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << "row " << r << " column " << c << ": " << actual;
            continue;
          }
          // Comparing bytes tells -0 from +0, which == would call equal.
          EXPECT_EQ(std::memcmp(&actual, &expected, sizeof expected), 0)
              << "row " << r << " column " << c << ": " << actual << " against " << expected;
        }
      }
    }
  }
}

TEST(Matrix4x4, InverseUndoesAGeneralTransform) {
  // The determinant is 2 * 0.5 * 4 = 4, far from the refusal thresholds. The inverse is multiplied
  // on the right here and on the left below, so both orders are covered.
  const Matrix4x4 m = Math::TranslationMatrix(1, -2, 3) * Math::RotationMatrixZ(30) * Math::ScaleMatrix(2, 0.5f, 4);
  ExpectMatrixNear(m * Math::Inverse(m), Math::IdentityMatrix(), 1e-5f);
  Matrix4x4 inverted = m;
  inverted.Invert();
  ExpectMatrixNear(inverted * m, Math::IdentityMatrix(), 1e-5f);
}

// Math::Inverse hands back its argument unchanged when the determinant is smaller in size than
// 0.0005, while Invert still works at 0.0001 and leaves the matrix alone at 0. A caller moving
// from one to the other therefore gets different results for small scales. The sign of the
// determinant plays no part.
TEST(Matrix4x4, InverseThresholds) {
  struct Case {
    float d0;  // the determinant of Diagonal4(d0, 1, 1, 1)
    bool byValueInverts;
    bool inPlaceInverts;
  };
  const Case cases[] = {
      {0.0f, false, false},     {0.0001f, false, true},  {0.0004999f, false, true},
      {-0.0004f, false, true},  {0.0005f, true, true},   {-0.0005f, true, true},
      {2.0f, true, true},
  };
  for (const Case& c : cases) {
    const Matrix4x4 m = Diagonal4(c.d0, 1, 1, 1);
    // Stops the test if the determinant is not exactly d0, since the rows near 0.0005 would then
    // not test the threshold they are meant for.
    ASSERT_EQ(m.Determinant(), c.d0);
    const Matrix4x4 byValue = Math::Inverse(m);
    Matrix4x4 inPlace = m;
    inPlace.Invert();
    if (c.byValueInverts)
      EXPECT_EQ(byValue.m[0], 1.0f / c.d0) << c.d0;
    else
      EXPECT_EQ(byValue, m) << c.d0;
    if (c.inPlaceInverts)
      EXPECT_EQ(inPlace.m[0], 1.0f / c.d0) << c.d0;
    else
      EXPECT_EQ(inPlace, m) << c.d0;
  }
  // The edge case named for these thresholds: determinant 0.0001 spread over
  // three axes.
  const Matrix4x4 small = Diagonal4(0.1f, 0.1f, 0.01f, 1);
  // 0.1 * 0.1 * 0.01 = 0.0001 is refused by value, but in place it gives 1 / 0.1 = 10 and 1 / 0.01
  // = 100.
  EXPECT_EQ(Math::Inverse(small), small);
  Matrix4x4 inverted = small;
  inverted.Invert();
  EXPECT_NEAR(inverted.m[0], 10.0f, 1e-4f);
  EXPECT_NEAR(inverted.m[10], 100.0f, 1e-3f);
}

TEST(Matrix3x3, RowOrderTransforms) {
  const Matrix3x3 t = Math::TranslationMatrix3x3(5, -1);
  EXPECT_EQ(t.m[2], 5.0f);
  EXPECT_EQ(t.m[5], -1.0f);
  EXPECT_EQ(Math::TranslationMatrix3x3(Vector2D(5, -1)), t);
  const Matrix3x3 r = Math::RotationMatrix3x3(90);
  EXPECT_NEAR(r.m[3], 1.0f, 1e-7f);  // sin below the diagonal: counter-clockwise
  ExpectNear(r * Vector2D(1, 0), Vector2D(0, 1), 1e-6f);
  // The rotation acts first: (1, 0) turns to (0, 1), and adding (5, -1) gives (5, 0).
  ExpectNear((t * r) * Vector2D(1, 0), Vector2D(5, 0), 1e-6f);

  Matrix3x3 m;
  for (int i = 0; i < 9; ++i) m.m[i] = static_cast<float>(i + 1);
  // (1 2 3 / 4 5 6 / 7 8 9): linear part plus elements 6 and 7.
  EXPECT_EQ(Math::TransformByRowTranslation(m, Vector2D(1, 1)), Vector2D(1 + 2 + 7, 4 + 5 + 8));
  // The ordinary product adds elements 2 and 5 instead, giving (6, 15) where the row form gave
  // (10, 17). The two agree only when both places hold the same offsets.
  EXPECT_EQ(m * Vector2D(1, 1), Vector2D(1 + 2 + 3, 4 + 5 + 6));
  const Matrix3x3 doubled = 2.0f * m;
  Matrix3x3 multiplied;
  Math::Multiply(multiplied, m, 2.0f);
  EXPECT_EQ(doubled, multiplied);
  EXPECT_EQ(doubled.m[8], 18.0f);
  const Matrix3x3 squared = m * m;
  EXPECT_EQ(squared.m[0], 30.0f);  // 1*1 + 2*4 + 3*7
  EXPECT_EQ(squared.m[5], 96.0f);  // 4*3 + 5*6 + 6*9
}

TEST(Matrix3x3, InverseOfRotationIsTheOppositeRotation) {
  Matrix3x3 out;
  Math::Inverse(Math::RotationMatrix3x3(30), out);
  const Matrix3x3 expected = Math::RotationMatrix3x3(-30);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(out.m[i], expected.m[i], 1e-6f) << i;

  const Matrix3x3 placement = Math::TranslationMatrix3x3(3, 4) * Math::RotationMatrix3x3(-70);
  Math::Inverse(placement, out);
  const Matrix3x3 product = out * placement;
  // A default-constructed Matrix3x3 is the identity and serves as the expected product.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product.m[i], Matrix3x3().m[i], 1e-6f) << i;
}

// This form signals a refusal only by not writing its output, so a caller has to fill the output
// beforehand or check the determinant. The 42s of the sentinel make an untouched output
// recognizable. Refusal again starts below 0.0005 in size: 0.02 * 0.02 = 0.0004 is refused
// although neither scale is tiny.
TEST(Matrix3x3, InverseThresholds) {
  Matrix3x3 sentinel;
  for (float& e : sentinel.m) e = 42.0f;
  struct Case {
    float d0;
    float d4;
    bool inverts;
  };
  const Case cases[] = {
      {0.02f, 0.02f, false},   // determinant 0.0004
      {0.0f, 1.0f, false},     {0.0005f, 1.0f, true}, {-0.0005f, 1.0f, true},
      {-1.0f, 1.0f, true},     // a mirror
      {0.0004999f, 1.0f, false},
  };
  for (const Case& c : cases) {
    Matrix3x3 m;
    m.m[0] = c.d0;
    m.m[4] = c.d4;
    Matrix3x3 out = sentinel;
    Math::Inverse(m, out);
    if (c.inverts) {
      EXPECT_FLOAT_EQ(out.m[0], 1.0f / c.d0) << c.d0;
      EXPECT_FLOAT_EQ(out.m[4], 1.0f / c.d4) << c.d0;
      EXPECT_EQ(out.m[1], 0.0f);
    } else {
      EXPECT_EQ(out, sentinel) << c.d0;
    }
  }
  // In place through aliasing works too.
  Matrix3x3 mirror;
  mirror.m[0] = -1.0f;
  Math::Inverse(mirror, mirror);
  EXPECT_EQ(mirror.m[0], -1.0f);
  EXPECT_EQ(mirror.m[4], 1.0f);
}

}  // namespace

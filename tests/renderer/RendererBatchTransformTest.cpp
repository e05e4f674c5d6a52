// The transforms a batch carries its items through must give the bits one
// draw per item gives: the clip matrix of two Matrix4x4 products, the
// vertex summed term by term.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "math/Math_Matrix4x4.h"
#include "renderer/opengl/Internal_BatchTransforms.h"

namespace RendererBatchTransformTest {

using Limits = std::numeric_limits<float>;
using Math::Float4;
using Math::Matrix4x4;
using Renderer::ClipProduct;
using Renderer::MatrixColumns;

Matrix4x4 FromValues(std::initializer_list<float> values) {
  Matrix4x4 m;
  std::copy(values.begin(), values.end(), m.m);
  return m;
}

// The matrices a scene hands over, and ones with the values whose rounding
// or sign a shortcut in the product would lose: zeros of both signs, values
// below the least normal float, overflow, infinities and NaNs.
std::vector<Matrix4x4> Matrices() {
  // Read through a volatile so that nothing here is folded at build time.
  volatile float nan = Limits::quiet_NaN();
  volatile float infinity = Limits::infinity();
  volatile float tiny = 3.0e-39f;
  volatile float huge = 1.0e30f;
  Matrix4x4 perspective = Math::PerspectiveMatrix(45.0f, 4.0f / 3.0f, 1.0f, 10000.0f);
  Matrix4x4 orthographic;
  Math::OrthographicMatrix(orthographic, 0.0f, 1024.0f, 0.0f, 768.0f);
  return {
      Math::IdentityMatrix(),
      perspective,
      orthographic,
      Math::Inverse(Math::TranslationMatrix(0.0f, 0.0f, 927.05f)),
      Math::TranslationMatrix(-12.5f, 330.25f, 0.0f) * Math::RotationMatrixZ(37.0f),
      Math::TranslationMatrix(0.3f, -0.7f, 2.0f) * Math::ScaleMatrix(-1.0f, 1.0f, 1.0f),
      FromValues({-0.0f, 0.0f, -0.0f, 0.0f, 0.0f, -0.0f, 0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 0.0f, -0.0f, -0.0f,
                  1.0f}),
      FromValues({tiny, -tiny, 1.0f, 0.0f, huge, 1.0f, -huge, 0.0f, 0.1f, 0.2f, 0.3f, 0.0f, huge, -huge, tiny, 1.0f}),
      FromValues({1.0f, 0.0f, 0.0f, 0.0f, 0.0f, infinity, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -infinity, 5.0f, nan, 0.0f,
                  1.0f}),
  };
}

// The bits of each value, every NaN as one: which of two NaN operands a lane
// keeps is the compiler's choice (it may swap the operands of a product, in
// Math's product as anywhere), and a corner with a NaN draws nothing.
std::vector<std::uint32_t> BitsOf(const float* values, int count) {
  std::vector<std::uint32_t> bits;
  for (int i = 0; i < count; ++i) {
    bits.push_back(std::isnan(values[i]) ? 0x7FC00000u : std::bit_cast<std::uint32_t>(values[i]));
  }
  return bits;
}

std::vector<std::uint32_t> BitsOf(const MatrixColumns& columns) {
  float out[16];
  for (int c = 0; c < 4; ++c) columns.c[c].Store(out + 4 * c);
  return BitsOf(out, 16);
}

TEST(RendererBatchTransform, TheClipProductHasTheBitsOfTheTwoMatrixProducts) {
  const std::vector<Matrix4x4> matrices = Matrices();
  for (std::size_t p = 0; p < matrices.size(); ++p) {
    for (std::size_t v = 0; v < matrices.size(); ++v) {
      const ClipProduct product(matrices[p], matrices[v]);
      for (std::size_t w = 0; w < matrices.size(); ++w) {
        const Matrix4x4 expected = matrices[p] * (matrices[v] * matrices[w]);
        EXPECT_EQ(BitsOf(product(matrices[w])), BitsOf(expected.m, 16))
            << "projection " << p << ", view " << v << ", world " << w;
      }
    }
  }
}

TEST(RendererBatchTransform, PointsSumTheirTermsInColumnOrder) {
  volatile float nan = Limits::quiet_NaN();
  const float points[][4] = {{0.5f, -0.5f, 0.0f, 1.0f}, {-0.0f, 0.0f, -0.0f, 1.0f}, {3.0e-39f, 1.0e30f, 2.0f, 1.0f},
                             {nan, 1.0f, 0.0f, 1.0f}};
  for (const Matrix4x4& matrix : Matrices()) {
    const MatrixColumns columns = MatrixColumns::Of(matrix);
    for (const auto& point : points) {
      float expected[4];
      const float* m = matrix.m;
      for (int r = 0; r < 4; ++r) {
        float sum = point[0] * m[r];
        sum = point[1] * m[4 + r] + sum;
        sum = point[2] * m[8 + r] + sum;
        sum = point[3] * m[12 + r] + sum;
        expected[r] = sum;
      }
      float out[4];
      TransformPoint(Float4::Splat(point[0]), Float4::Splat(point[1]), Float4::Splat(point[2]),
                     Float4::Splat(point[3]), columns)
          .Store(out);
      EXPECT_EQ(BitsOf(out, 4), BitsOf(expected, 4));
    }
  }
}

TEST(RendererBatchTransform, MatrixColumnsAreEqualOnlyWithTheSameBits) {
  const Matrix4x4 base = Math::TranslationMatrix(1.0f, 2.0f, 3.0f);
  Matrix4x4 negativeZero = base;
  negativeZero.m[4] = -0.0f;
  Matrix4x4 lastElement = base;
  lastElement.m[15] = std::nextafter(1.0f, 2.0f);
  EXPECT_TRUE(MatrixColumns::Of(base) == MatrixColumns::Of(Math::TranslationMatrix(1.0f, 2.0f, 3.0f)));
  EXPECT_FALSE(MatrixColumns::Of(base) == MatrixColumns::Of(negativeZero));
  EXPECT_FALSE(MatrixColumns::Of(base) == MatrixColumns::Of(lastElement));
}

}  // namespace RendererBatchTransformTest

#pragma once
// The transforms a batch carries its items' vertices through, in four float
// lanes, giving the bits OpenGL's fixed function gives one draw per item
// (see Internal_OGLRendererBatch.cpp): the same products, rounded one by
// one and summed in the same order.

#include "math/Math_Matrix4x4.h"
#include "math/Math_Wide.h"

namespace Renderer {

// The columns of a column-major matrix, one a lane set.
struct MatrixColumns {
  Math::Float4 c[4];

  static MatrixColumns Of(const Math::Matrix4x4& matrix) {
    const float* m = matrix.m;
    return MatrixColumns{{Math::Float4::Load(m), Math::Float4::Load(m + 4), Math::Float4::Load(m + 8),
                          Math::Float4::Load(m + 12)}};
  }
  // Every lane the same bits in both.
  friend bool operator==(const MatrixColumns& a, const MatrixColumns& b) {
    return (SameBits(a.c[0], b.c[0]) & SameBits(a.c[1], b.c[1]) & SameBits(a.c[2], b.c[2]) &
            SameBits(a.c[3], b.c[3])) == 0xF;
  }
};

// The point (x, y, z, w), each coordinate in every lane, through columns:
// x c0 + y c1 + z c2 + w c3, summed in that order, as the vertex stage does.
inline Math::Float4 TransformPoint(const Math::Float4& x, const Math::Float4& y, const Math::Float4& z,
                                   const Math::Float4& w, const MatrixColumns& m) {
  Math::Float4 sum = x * m.c[0];
  sum = y * m.c[1] + sum;
  sum = z * m.c[2] + sum;
  sum = w * m.c[3] + sum;
  return sum;
}

// projection * (view * world) for world after world, with the bits of the
// two Matrix4x4 products: the left factors' columns are taken once, and each
// column of world goes through the view and then the projection, every
// element summing left[r] b[0] + left[4 + r] b[1] + ... in that order.
class ClipProduct {
public:
  ClipProduct(const Math::Matrix4x4& projection, const Math::Matrix4x4& view)
      : projection_(MatrixColumns::Of(projection)), view_(MatrixColumns::Of(view)) {}

  MatrixColumns operator()(const Math::Matrix4x4& world) const {
    using Math::Float4;
    MatrixColumns out;
    for (int c = 0; c < 4; ++c) {
      const float* b = world.m + 4 * c;
      const Float4 viewed = Times(view_, Float4::Splat(b[0]), Float4::Splat(b[1]), Float4::Splat(b[2]),
                                  Float4::Splat(b[3]));
      out.c[c] = Times(projection_, Float4::Splat(viewed.Lane<0>()), Float4::Splat(viewed.Lane<1>()),
                       Float4::Splat(viewed.Lane<2>()), Float4::Splat(viewed.Lane<3>()));
    }
    return out;
  }

private:
  // The left factor times one column of the right, the column's elements in
  // every lane: Matrix4x4's product, term by term.
  static Math::Float4 Times(const MatrixColumns& left, const Math::Float4& b0, const Math::Float4& b1,
                            const Math::Float4& b2, const Math::Float4& b3) {
    Math::Float4 sum = left.c[0] * b0;
    sum = sum + left.c[1] * b1;
    sum = sum + left.c[2] * b2;
    sum = sum + left.c[3] * b3;
    return sum;
  }

  MatrixColumns projection_;
  MatrixColumns view_;
};

}  // namespace Renderer

/*
 * Builds, composes, applies, inverts and streams 3x3 matrices held row by row. The builders start
 * from the identity that the default constructor sets, or clear it, and fill in only the elements
 * that differ. In a product the right-hand matrix acts on a point first. Failure is silent: a
 * singular inverse or a failed read leaves the target as it was.
 */
#include "math/Math_Matrix3x3.h"

#include <cmath>

#include "core/Core_File.h"

namespace Math {

void Matrix3x3::SetIdentity() {
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

Matrix3x3 Matrix3x3::operator*(const Matrix3x3& other) const {
  Matrix3x3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out.m[3 * r + c] = m[3 * r] * other.m[c] + m[3 * r + 1] * other.m[3 + c] + m[3 * r + 2] * other.m[6 + c];
  return out;
}

bool Matrix3x3::operator==(const Matrix3x3& other) const {
  for (int i = 0; i < 9; ++i)
    if (m[i] != other.m[i]) return false;
  return true;
}

void Matrix3x3::Save(Core::File& file) const {
  for (float e : m) Core::WriteF32(file, e);
}

// Reads into a local array first, so a stream that fails halfway cannot leave a mix of old and new
// elements.
void Matrix3x3::Load(Core::File& file) {
  float read[9];
  for (float& e : read) e = Core::ReadF32(file);
  if (file.Failed()) return;
  for (int i = 0; i < 9; ++i) m[i] = read[i];
}

Matrix3x3 TranslationMatrix3x3(float tx, float ty) {
  Matrix3x3 out;
  out.m[2] = tx;
  out.m[5] = ty;
  return out;
}

Matrix3x3 TranslationMatrix3x3(const Vector2D& translation) { return TranslationMatrix3x3(translation.x, translation.y); }

Matrix3x3 RotationMatrix3x3(float degrees) {
  const float angle = degrees * 0.01745329238474369f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  Matrix3x3 out;
  for (float& e : out.m) e = 0.0f;
  out.m[0] = c;
  out.m[1] = -s;
  out.m[3] = s;
  out.m[4] = c;
  out.m[8] = 1.0f;
  return out;
}

// Ignores elements 2 and 5, so a matrix from TranslationMatrix3x3 moves nothing here.
Vector2D TransformByRowTranslation(const Matrix3x3& matrix, const Vector2D& v) {
  const float* m = matrix.m;
  return Vector2D(m[0] * v.x + m[1] * v.y + m[6], m[3] * v.x + m[4] * v.y + m[7]);
}

void Multiply(Matrix3x3& out, const Matrix3x3& matrix, float scalar) {
  for (int i = 0; i < 9; ++i) out.m[i] = matrix.m[i] * scalar;
}

Matrix3x3 operator*(float scalar, const Matrix3x3& matrix) {
  Matrix3x3 out;
  Multiply(out, matrix, scalar);
  return out;
}

// Divides the adjugate (transposed cofactors) by the determinant. Since out is untouched for a
// near-singular matrix, give it a sensible value beforehand: a uniform 2-D scale of 0.02 has
// determinant 0.0004 and already counts as singular.
void Inverse(const Matrix3x3& matrix, Matrix3x3& out) {
  const float* m = matrix.m;
  const float det = m[0] * (m[8] * m[4] - m[7] * m[5]) - m[1] * (m[8] * m[3] - m[6] * m[5]) +
                    m[2] * (m[7] * m[3] - m[6] * m[4]);
  if (det > -0.0005f && det < 0.0005f) return;
  float adj[9];
  adj[0] = m[8] * m[4] - m[7] * m[5];
  adj[1] = m[2] * m[7] - m[8] * m[1];
  adj[2] = m[5] * m[1] - m[2] * m[4];
  adj[3] = m[6] * m[5] - m[8] * m[3];
  adj[4] = m[0] * m[8] - m[2] * m[6];
  adj[5] = m[2] * m[3] - m[5] * m[0];
  adj[6] = m[7] * m[3] - m[6] * m[4];
  adj[7] = m[6] * m[1] - m[7] * m[0];
  adj[8] = m[0] * m[4] - m[3] * m[1];
  const float inverse = 1.0f / det;
  // out may alias matrix: every element was read above.
  for (int i = 0; i < 9; ++i) out.m[i] = adj[i] * inverse;
}

}  // namespace Math

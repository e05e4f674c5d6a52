/*
 * Builds, multiplies, inverts and streams 4x4 matrices held column by column, so the translation
 * stands in elements 12 to 14. Both inverses share one path: 3x3 minors become signed cofactors,
 * the first row of these gives the determinant, and the transposed cofactors divided by it give
 * the result. They differ in which determinants they refuse. In a product the right-hand matrix
 * acts on a point first.
 */
#include "math/Math_Matrix4x4.h"

#include <cmath>

#include "core/Core_File.h"
#include "math/Math_Wide.h"

namespace Math {

namespace {

// Element at row r, column c of a column-ordered matrix.
inline float At(const float* m, int r, int c) { return m[4 * c + r]; }

// Determinant of the 3x3 minor that leaves out row skipRow and column
// skipColumn.
float Minor(const float* m, int skipRow, int skipColumn) {
  // Collects the three kept indices in ascending order; the cofactor signs rely on that order.
  // Leaving out row 1, for example, gives rows 0, 2, 3.
  int rows[3], columns[3];
  for (int i = 0, n = 0; i < 4; ++i)
    if (i != skipRow) rows[n++] = i;
  for (int i = 0, n = 0; i < 4; ++i)
    if (i != skipColumn) columns[n++] = i;
  const float a = At(m, rows[0], columns[0]), b = At(m, rows[0], columns[1]), c = At(m, rows[0], columns[2]);
  const float d = At(m, rows[1], columns[0]), e = At(m, rows[1], columns[1]), f = At(m, rows[1], columns[2]);
  const float g = At(m, rows[2], columns[0]), h = At(m, rows[2], columns[1]), i = At(m, rows[2], columns[2]);
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The sign alternates like a chessboard, negative where row plus column is odd.
inline float Cofactor(const float* m, int r, int c) {
  const float minor = Minor(m, r, c);
  return ((r + c) & 1) ? -minor : minor;
}

float DeterminantOf(const float* m) {
  // Expansion along the first row.
  float det = 0.0f;
  for (int c = 0; c < 4; ++c) det += At(m, 0, c) * Cofactor(m, 0, c);
  return det;
}

// out := adjugate(m) * (1 / det).
void ScaledAdjugate(const float* m, float det, float* out) {
  const float inverse = 1.0f / det;
  // The swapped indices in Cofactor(m, c, r) do the transposing. Because m is still read while out
  // is being written, the two must not be the same array.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * c + r] = Cofactor(m, c, r) * inverse;
}

}  // namespace

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& other) const {
  Matrix4x4 out(kUnset);
  // A column at a time, four rows in the lanes: every element sums
  // m[r] * b[0] + m[4 + r] * b[1] + ... in that order, as the scalar product
  // does (the scene graph composes one of these per transformation group
  // each update).
  const Float4 a0 = Float4::Load(m);
  const Float4 a1 = Float4::Load(m + 4);
  const Float4 a2 = Float4::Load(m + 8);
  const Float4 a3 = Float4::Load(m + 12);
  // Column c of the product is the sum of this matrix's four columns, weighted by the four
  // elements of column c of other.
  for (int c = 0; c < 4; ++c) {
    const float* b = other.m + 4 * c;
    Float4 sum = a0 * Float4::Splat(b[0]);
    sum = sum + a1 * Float4::Splat(b[1]);
    sum = sum + a2 * Float4::Splat(b[2]);
    sum = sum + a3 * Float4::Splat(b[3]);
    sum.Store(out.m + 4 * c);
  }
  return out;
}

void Matrix4x4::Transpose() {
  for (int r = 0; r < 4; ++r) {
    // Starts right of the diagonal so that each pair is swapped once; visiting both halves would
    // swap everything back.
    for (int c = r + 1; c < 4; ++c) {
      const float t = m[4 * c + r];
      m[4 * c + r] = m[4 * r + c];
      m[4 * r + c] = t;
    }
  }
}

float Matrix4x4::Determinant() const { return DeterminantOf(m); }

// Refuses only a determinant of exactly 0, unlike the free function Inverse. A uniform scale of
// 0.05 (determinant 0.000125) is inverted here but comes back unchanged from Inverse.
void Matrix4x4::Invert() {
  const float det = DeterminantOf(m);
  if (det == 0.0f) return;
  float out[16];
  ScaledAdjugate(m, det, out);
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

bool Matrix4x4::operator==(const Matrix4x4& other) const {
  for (int i = 0; i < 16; ++i)
    if (m[i] != other.m[i]) return false;
  return true;
}

Matrix4x4 IdentityMatrix() { return Matrix4x4(); }

Matrix4x4 TranslationMatrix(float x, float y, float z) {
  Matrix4x4 out;
  out.m[12] = x;
  out.m[13] = y;
  out.m[14] = z;
  return out;
}

Matrix4x4 ScaleMatrix(float sx, float sy, float sz) {
  Matrix4x4 out;
  out.m[0] = sx;
  out.m[5] = sy;
  out.m[10] = sz;
  return out;
}

// Overwrites all 16 elements, so the previous content of out does not matter. At 90 degrees
// elements 0 and 1 become about 0 and 1, which takes (1, 0, 0) to (0, 1, 0).
void MakeRotationMatrixZ(Matrix4x4& out, float degrees) {
  const float angle = degrees * 0.01745329238474369f;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (float& e : out.m) e = 0.0f;
  out.m[0] = c;
  out.m[1] = s;
  out.m[4] = -s;
  out.m[5] = c;
  out.m[10] = 1.0f;
  out.m[15] = 1.0f;
}

Matrix4x4 RotationMatrixZ(float degrees) {
  Matrix4x4 out;
  MakeRotationMatrixZ(out, degrees);
  return out;
}

// The field of view is vertical, as only the x scale is divided by aspect. The eye looks down -z,
// and element 11 puts -z into w for the later division. With planes 1 and 3, elements 10 and 14
// are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The planes must differ and
// aspect must not be 0.
Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = static_cast<float>(1.0 / std::tan(fieldOfViewDegrees * 0.5f * 0.017453292519943295));
  Matrix4x4 out;
  for (float& e : out.m) e = 0.0f;
  out.m[0] = f / aspect;
  out.m[5] = f;
  out.m[10] = (nearPlane + farPlane) / (nearPlane - farPlane);
  out.m[11] = -1.0f;
  out.m[14] = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
  return out;
}

// Maps left..right and bottom..top to -1..1 and negates z. For left 0 and right 800 the scale is
// 0.0025 and the offset -1, so x = 800 lands on 1. Opposite bounds must differ; passing bottom
// greater than top flips y.
void OrthographicMatrix(Matrix4x4& out, float left, float right, float bottom, float top) {
  for (float& e : out.m) e = 0.0f;
  out.m[0] = 2.0f / (right - left);
  out.m[5] = 2.0f / (top - bottom);
  out.m[10] = -1.0f;
  out.m[12] = (left + right) / (left - right);
  out.m[13] = (bottom + top) / (bottom - top);
  out.m[15] = 1.0f;
}

// Drops the bottom row, so a perspective projection needs the Vector4D version, which keeps w.
Vector3D operator*(const Matrix4x4& matrix, const Vector3D& v) {
  const float* m = matrix.m;
  return Vector3D(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                  m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

Vector4D operator*(const Matrix4x4& matrix, const Vector4D& v) {
  const float* m = matrix.m;
  Vector4D out;
  out.x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w;
  out.y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w;
  out.z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w;
  out.w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w;
  return out;
}

void Multiply(Matrix4x4& out, const Matrix4x4& matrix, float scalar) {
  for (int i = 0; i < 16; ++i) out.m[i] = matrix.m[i] * scalar;
}

Matrix4x4 Inverse(const Matrix4x4& matrix) {
  const float det = DeterminantOf(matrix.m);
  if (det > -0.0005f && det < 0.0005f) return matrix;
  Matrix4x4 out;
  ScaledAdjugate(matrix.m, det, out.m);
  return out;
}

Core::File& operator<<(Core::File& file, const Matrix4x4& matrix) {
  for (float e : matrix.m) Core::WriteF32(file, e);
  return file;
}

Core::File& operator>>(Core::File& file, Matrix4x4& matrix) {
  float read[16];
  for (float& e : read) e = Core::ReadF32(file);
  if (file.Failed()) return file;
  for (int i = 0; i < 16; ++i) matrix.m[i] = read[i];
  return file;
}

}  // namespace Math

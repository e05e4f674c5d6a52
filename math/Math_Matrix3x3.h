#pragma once
// 3x3 matrix in row order (element 3 * row + column) for the 2-D affine
// transforms of the collision library and the physics. A point (x, y) is
// the column (x, y, 1), so the translation stands in elements 2 and 5.
// Angles in degrees.

#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Math {

class Matrix3x3 {
public:
  float m[9];

  Matrix3x3() { SetIdentity(); }
  Matrix3x3(const Matrix3x3&) = default;
  Matrix3x3& operator=(const Matrix3x3&) = default;

  float& operator[](int index) { return m[index]; }
  float operator[](int index) const { return m[index]; }

  void SetIdentity();
  Matrix3x3 operator*(const Matrix3x3& other) const;
  bool operator==(const Matrix3x3& other) const;

  // The nine elements in index order (36 bytes); a failed read leaves the
  // matrix unchanged.
  void Save(Core::File& file) const;
  void Load(Core::File& file);
};

Matrix3x3 TranslationMatrix3x3(float tx, float ty);
Matrix3x3 TranslationMatrix3x3(const Vector2D& translation);
// Counter-clockwise.
Matrix3x3 RotationMatrix3x3(float degrees);

// Transforms a point: the linear part plus elements 2 and 5. Inline: the
// collision library transforms every shape point with it.
inline Vector2D operator*(const Matrix3x3& matrix, const Vector2D& v) {
  const float* m = matrix.m;
  return Vector2D(m[0] * v.x + m[1] * v.y + m[2], m[3] * v.x + m[4] * v.y + m[5]);
}
// The linear part plus elements 6 and 7 (zero in the physics' orientation
// matrices, so only the rotation applies).
Vector2D TransformByRowTranslation(const Matrix3x3& matrix, const Vector2D& v);
void Multiply(Matrix3x3& out, const Matrix3x3& matrix, float scalar);
Matrix3x3 operator*(float scalar, const Matrix3x3& matrix);
// Writes the inverse to out; leaves out untouched when the determinant lies
// strictly within 0.0005 of zero.
void Inverse(const Matrix3x3& matrix, Matrix3x3& out);

}  // namespace Math

#pragma once
// 4x4 matrix in OpenGL column order (element 4 * column + row): node and
// camera transforms and the projections handed to OpenGL. Angles in degrees.

#include <cstring>

#include "math/Math_Vector3D.h"
#include "math/Math_Vector4D.h"

namespace Core {
class File;
}

namespace Math {

class Matrix4x4 {
public:
  float m[16];

  Matrix4x4() { SetIdentity(); }
  // Elements left unset, for a result about to be written whole.
  enum Unset { kUnset };
  explicit Matrix4x4(Unset) {}
  Matrix4x4(const Matrix4x4&) = default;
  Matrix4x4& operator=(const Matrix4x4&) = default;

  float& operator[](int index) { return m[index]; }
  float operator[](int index) const { return m[index]; }
  const float* Data() const { return m; }

  // Copied whole from a constant: every node, item and product starts here.
  void SetIdentity() {
    static constexpr float kIdentity[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(m, kIdentity, sizeof m);
  }
  Matrix4x4 operator*(const Matrix4x4& other) const;
  void Transpose();
  float Determinant() const;
  // In place; a matrix with a determinant of exactly 0 stays as it is.
  void Invert();

  bool operator==(const Matrix4x4& other) const;
};

static_assert(sizeof(Matrix4x4) == 64, "Matrix4x4 is handed to OpenGL as 16 packed floats");

Matrix4x4 IdentityMatrix();
Matrix4x4 TranslationMatrix(float x, float y, float z);
Matrix4x4 ScaleMatrix(float sx, float sy, float sz);
// Counter-clockwise about z.
Matrix4x4 RotationMatrixZ(float degrees);
void MakeRotationMatrixZ(Matrix4x4& out, float degrees);
Matrix4x4 PerspectiveMatrix(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane);
void OrthographicMatrix(Matrix4x4& out, float left, float right, float bottom, float top);

// Transforms a point (w = 1, no division by w).
Vector3D operator*(const Matrix4x4& matrix, const Vector3D& v);
Vector4D operator*(const Matrix4x4& matrix, const Vector4D& v);
void Multiply(Matrix4x4& out, const Matrix4x4& matrix, float scalar);
// By value; a matrix whose determinant lies within 0.0005 of zero comes back
// unchanged.
Matrix4x4 Inverse(const Matrix4x4& matrix);

// The 16 floats in index order (64 bytes); a failed read leaves the matrix
// unchanged.
Core::File& operator<<(Core::File& file, const Matrix4x4& matrix);
Core::File& operator>>(Core::File& file, Matrix4x4& matrix);

}  // namespace Math

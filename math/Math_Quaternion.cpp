/*
 * Composes rotations, makes them from an axis and an angle, and turns them into matrices. ToMatrix
 * expects a unit quaternion and does not normalize, so call Normalize after a long run of products
 * to remove rounding drift.
 */
#include "math/Math_Quaternion.h"

#include <cmath>

#include "math/Math_Matrix4x4.h"

namespace Math {

Quaternion& Quaternion::operator*=(const Quaternion& q) {
  // Both operands are copied first, so q may be this same quaternion.
  const float w1 = w, x1 = x, y1 = y, z1 = z;
  const float w2 = q.w, x2 = q.x, y2 = q.y, z2 = q.z;
  w = w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2;
  x = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
  y = w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2;
  z = w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2;
  return *this;
}

void Quaternion::Normalize() {
  const float squared = w * w + x * x + y * y + z * z;
  const float length = std::sqrt(squared);
  if (length == 0.0f) return;
  const float inverse = 1.0f / length;
  w *= inverse;
  x *= inverse;
  y *= inverse;
  z *= inverse;
}

Quaternion QuaternionFromAxisAngle(Vector3D& axis, float degrees) {
  axis.Normalize();
  // A quaternion holds half the angle: 90 degrees about z gives w and z of about 0.7071.
  const float half = static_cast<float>(degrees * 0.008726646192371845);  // pi / 360
  const float s = std::sin(half);
  Quaternion q(std::cos(half), axis.x * s, axis.y * s, axis.z * s);
  q.Normalize();
  return q;
}

// In the column order of Matrix4x4 this is the transpose of the usual rotation matrix, so it turns
// the opposite way to RotationMatrixZ. For 90 degrees about z, element 1 is -1 here and +1 there.
void ToMatrix(const Quaternion& q, Matrix4x4& out) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  float* m = out.m;
  m[0] = 1.0f - 2.0f * (y * y + z * z);
  m[1] = 2.0f * (x * y - w * z);
  m[2] = 2.0f * (x * z + w * y);
  m[3] = 0.0f;
  m[4] = 2.0f * (x * y + w * z);
  m[5] = 1.0f - 2.0f * (z * z + x * x);
  m[6] = 2.0f * (y * z - w * x);
  m[7] = 0.0f;
  m[8] = 2.0f * (x * z - w * y);
  m[9] = 2.0f * (y * z + w * x);
  m[10] = 1.0f - 2.0f * (x * x + y * y);
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

}  // namespace Math

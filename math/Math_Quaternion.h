#pragma once
// Rotation quaternion: the camera's orientation.

#include "math/Math_Vector3D.h"

namespace Math {

class Matrix4x4;

struct Quaternion {
  float w;
  float x;
  float y;
  float z;

  // The identity rotation.
  Quaternion() : w(1.0f), x(0.0f), y(0.0f), z(0.0f) {}
  Quaternion(float wValue, float xValue, float yValue, float zValue) : w(wValue), x(xValue), y(yValue), z(zValue) {}
  Quaternion(const Quaternion&) = default;
  Quaternion& operator=(const Quaternion&) = default;

  // this := this x q (Hamilton product).
  Quaternion& operator*=(const Quaternion& q);
  // A quaternion of length exactly 0 stays as it is.
  void Normalize();
};

// Normalizes axis in place; the result is the unit rotation by degrees
// about it.
Quaternion QuaternionFromAxisAngle(Vector3D& axis, float degrees);
void ToMatrix(const Quaternion& q, Matrix4x4& out);

}  // namespace Math

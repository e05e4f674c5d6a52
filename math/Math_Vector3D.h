#pragma once
// The 3-D point and vector of the scene graph and the renderer. Handed to
// OpenGL as client arrays: three packed floats, no virtual functions.

#include "math/Math_Classification.h"

namespace Math {

class Plane;

struct Vector3D {
  float x;
  float y;
  float z;

  Vector3D() : x(0.0f), y(0.0f), z(0.0f) {}
  Vector3D(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
  Vector3D(const Vector3D&) = default;
  Vector3D& operator=(const Vector3D&) = default;

  Vector3D operator-(const Vector3D& v) const { return Vector3D(x - v.x, y - v.y, z - v.z); }
  Vector3D operator+(const Vector3D& v) const { return Vector3D(x + v.x, y + v.y, z + v.z); }
  Vector3D& operator+=(const Vector3D& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  Vector3D operator*(float s) const { return Vector3D(x * s, y * s, z * s); }
  bool operator==(const Vector3D& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vector3D& v) const { return !(*this == v); }

  float Dot(const Vector3D& v) const { return x * v.x + y * v.y + z * v.z; }
  float Length() const;
  // A vector of length exactly 0 stays as it is.
  void Normalize();

  // INTERSECTING within 0.05 of the plane's stored point or exactly on the
  // plane, else IN_FRONT or BEHIND by the side the normal points to.
  Classification ClassifyToPlane(const Plane& plane) const;
};

static_assert(sizeof(Vector3D) == 12, "Vector3D is handed to OpenGL as three packed floats");

inline Vector3D Cross(float ax, float ay, float az, float bx, float by, float bz) {
  return Vector3D(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}
inline Vector3D Cross(const Vector3D& a, const Vector3D& b) { return Cross(a.x, a.y, a.z, b.x, b.y, b.z); }

}  // namespace Math

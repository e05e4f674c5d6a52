#pragma once
// A plane as a point, a normal and the equation a*x + b*y + c*z + d = 0 with
// (a, b, c) equal to the normal. The normal is not normalized here.

#include "math/Math_Vector3D.h"

namespace Math {

class Plane {
public:
  Vector3D point;
  Vector3D normal;
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;

  Plane() = default;

  // The point is put on the axis whose coefficient is clear of zero (z, then
  // y, then x); when none is, the previous point stays.
  void Set(float aValue, float bValue, float cValue, float dValue);
  void Set(const Vector3D& pointValue, const Vector3D& normalValue);
};

}  // namespace Math

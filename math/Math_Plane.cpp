/*
 * Keeps a plane's two forms, point with normal and equation coefficients, in step by deriving one
 * from the other in each Set.
 */
#include "math/Math_Plane.h"

#include "math/Math_Vector2D.h"

namespace Math {

namespace {
inline bool ClearOfZero(float v) { return v <= -kEpsilon || v >= kEpsilon; }
}  // namespace

void Plane::Set(float aValue, float bValue, float cValue, float dValue) {
  a = aValue;
  b = bValue;
  c = cValue;
  d = dValue;
  normal = Vector3D(a, b, c);
  // With a = b = 0, c = 2 and d = -6 the point is (0, 0, 3), which solves the equation.
  if (ClearOfZero(c))
    point = Vector3D(0.0f, 0.0f, -d / c);
  else if (ClearOfZero(b))
    point = Vector3D(0.0f, -d / b, 0.0f);
  else if (ClearOfZero(a))
    point = Vector3D(-d / a, 0.0f, 0.0f);
}

void Plane::Set(const Vector3D& pointValue, const Vector3D& normalValue) {
  point = pointValue;
  normal = normalValue;
  a = normal.x;
  b = normal.y;
  c = normal.z;
  // Chosen so that the equation gives 0 at the point.
  d = -point.Dot(normal);
}

}  // namespace Math

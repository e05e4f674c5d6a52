/*
 * Measures and normalizes vectors and sorts points against a plane, both resting on Length.
 */
#include "math/Math_Vector3D.h"

#include <cmath>

#include "math/Math_Plane.h"

namespace Math {

float Vector3D::Length() const {
  const float squared = x * x + y * y + z * z;
  return std::sqrt(squared);
}

void Vector3D::Normalize() {
  const float length = Length();
  // Components near 1e-30 square to 0 in float, so such a vector also stays unscaled.
  if (length == 0.0f) return;
  x = x / length;
  y = y / length;
  z = z / length;
}

Classification Vector3D::ClassifyToPlane(const Plane& plane) const {
  // Points near the plane's anchor count as on it, whatever the side.
  const Vector3D offset = *this - plane.point;
  const float distance = offset.Length();
  if (distance > -0.05f && distance < 0.05f) return INTERSECTING;
  // Only the sign counts, so the normal's length doesn't matter: (0, 0, 2) with offset (0, 0, -3)
  // gives -6, BEHIND.
  const float side = plane.normal.Dot(offset);
  if (side > 0.0f) return IN_FRONT;
  if (side < 0.0f) return BEHIND;
  return INTERSECTING;
}

}  // namespace Math

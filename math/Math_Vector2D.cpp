/*
 * Measures points against lines and circles and streams vectors as two floats. The three distance
 * overloads share one projection onto the infinite carrier, so a ray's start does not limit the
 * foot. Loading goes through ReadVector2D and is committed only once the stream is known to be
 * good.
 */
#include "math/Math_Vector2D.h"

#include <cmath>

#include "core/Core_File.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_Ray2D.h"

namespace Math {

namespace {

float DistanceToCarrier(const Vector2D& p, const Vector2D& origin, const Vector2D& direction,
                        Vector2D& foot) {
  const float dd = direction.Dot(direction);
  if (dd != 0.0f) {
    // Dividing by the squared length lets the direction have any length. For p = (3, 4), origin
    // (0, 0) and direction (2, 0), t is 6 / 4 = 1.5, the foot (3, 0) and the distance 4.
    const float t = (p - origin).Dot(direction) / dd;
    foot = origin + direction * t;
  }
  return (p - foot).Length();
}

}  // namespace

float Vector2D::DistanceToLine(const Vector2D& point, const Vector2D& direction, Vector2D& foot) const {
  // A zero direction would give a NaN foot; the line is then just its point.
  foot = point;
  return DistanceToCarrier(*this, point, direction, foot);
}

// Set foot before the call if the direction may be zero, since it is then an input.
float Vector2D::DistanceToLine(const Ray2D& ray, Vector2D& foot) const {
  return DistanceToCarrier(*this, ray.origin, ray.direction, foot);
}

float Vector2D::DistanceToLine(const Line2D& line, Vector2D& foot) const {
  return DistanceToCarrier(*this, line.point, line.direction, foot);
}

Classification Vector2D::ClassifyToCircle(const Circle2D& circle) const {
  const float distance = (*this - circle.center).Length();
  if (distance > circle.radius) return OUTSIDE;
  // Exact comparison without tolerance: (3, 4) is on a circle of radius 5 about the origin, but
  // rounding can tip other points either way.
  if (distance == circle.radius) return INTERSECTING;
  return INSIDE;
}

void Vector2D::Save(Core::File& file) const { WriteVector2D(file, *this); }

void Vector2D::Load(Core::File& file) {
  const Vector2D read = ReadVector2D(file);
  if (file.Failed()) return;
  *this = read;
}

void WriteVector2D(Core::File& file, const Vector2D& v) {
  Core::WriteF32(file, v.x);
  Core::WriteF32(file, v.y);
}

Vector2D ReadVector2D(Core::File& file) {
  // Two statements: x is read first whatever the compiler's argument order.
  const float x = Core::ReadF32(file);
  const float y = Core::ReadF32(file);
  return Vector2D(x, y);
}

Vector2D Normalized(const Vector2D& v) {
  const float length = v.Length();
  // Only an exact zero is refused, unlike the member Normalize: (0.0001, 0) becomes (1, 0) here
  // and stays unchanged there.
  if (length == 0.0f) return Vector2D();
  return Vector2D(v.x / length, v.y / length);
}

Core::File& operator<<(Core::File& file, const Vector2D& v) {
  v.Save(file);
  return file;
}

Core::File& operator>>(Core::File& file, Vector2D& v) {
  v.Load(file);
  return file;
}

}  // namespace Math

#pragma once
// The 2-D point and vector of the game, the collision library and the
// physics. Handed to OpenGL as client arrays, so it stays a plain pair of
// floats without virtual functions.

#include <cmath>

#include "math/Math_Classification.h"

namespace Core {
class File;
}

namespace Math {

// The near-zero bound of the maths layer (normalization, parallel and
// perpendicular tests, the matrix inverses).
inline constexpr float kEpsilon = 0.0005f;

class Circle2D;
class Ray2D;
class Line2D;

struct Vector2D {
  float x;
  float y;

  Vector2D() : x(0.0f), y(0.0f) {}
  Vector2D(float xValue, float yValue) : x(xValue), y(yValue) {}
  Vector2D(const Vector2D&) = default;
  Vector2D& operator=(const Vector2D&) = default;

  void SetZero() { x = y = 0.0f; }

  Vector2D operator-() const { return Vector2D(-x, -y); }
  Vector2D operator+(const Vector2D& v) const { return Vector2D(x + v.x, y + v.y); }
  Vector2D operator-(const Vector2D& v) const { return Vector2D(x - v.x, y - v.y); }
  Vector2D& operator+=(const Vector2D& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  Vector2D& operator-=(const Vector2D& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  Vector2D operator*(float s) const { return Vector2D(x * s, y * s); }
  Vector2D& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // No zero check: callers divide by lengths they know to be non-zero.
  Vector2D operator/(float s) const { return Vector2D(x / s, y / s); }
  bool operator==(const Vector2D& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vector2D& v) const { return x != v.x || y != v.y; }

  // Inline: the narrow phase asks for lengths in its innermost loops.
  float Length() const { return std::sqrt(x * x + y * y); }
  float Dot(const Vector2D& v) const { return x * v.x + y * v.y; }
  // A quarter turn counter-clockwise.
  Vector2D Perpendicular() const { return Vector2D(-y, x); }
  // Vectors shorter than kEpsilon are left as they are.
  void Normalize() {
    const float length = Length();
    if (length > -kEpsilon && length < kEpsilon) return;
    x = x / length;
    y = y / length;
  }

  // Distance to the line through point with the given direction; foot
  // receives the nearest point of the line. A zero direction degenerates the
  // line to its point.
  float DistanceToLine(const Vector2D& point, const Vector2D& direction, Vector2D& foot) const;
  // The same for a ray's or line's carrier; with a zero direction the foot is
  // left as given and the distance is measured to it.
  float DistanceToLine(const Ray2D& ray, Vector2D& foot) const;
  float DistanceToLine(const Line2D& line, Vector2D& foot) const;

  // OUTSIDE, INTERSECTING (exactly on the circle) or INSIDE.
  Classification ClassifyToCircle(const Circle2D& circle) const;

  void Save(Core::File& file) const;
  // A failed read leaves the vector unchanged.
  void Load(Core::File& file);
};

static_assert(sizeof(Vector2D) == 8, "Vector2D is handed to OpenGL as two packed floats");

inline Vector2D operator*(float s, const Vector2D& v) { return Vector2D(v.x * s, v.y * s); }
inline float Dot(const Vector2D& a, const Vector2D& b) { return a.x * b.x + a.y * b.y; }
inline Vector2D Subtract(const Vector2D& a, const Vector2D& b) { return Vector2D(a.x - b.x, a.y - b.y); }
// A unit vector in the direction of v; (0, 0) for a zero vector.
Vector2D Normalized(const Vector2D& v);
inline bool IsWithin(float value, float centre, float tolerance) {
  return centre - tolerance <= value && value <= centre + tolerance;
}

// The stream form of a vector everywhere in the engine: x then y, each an
// f32. The reader gives what it read even when the stream has failed, so
// callers that keep their old value on failure check the stream themselves.
void WriteVector2D(Core::File& file, const Vector2D& v);
Vector2D ReadVector2D(Core::File& file);

Core::File& operator<<(Core::File& file, const Vector2D& v);
Core::File& operator>>(Core::File& file, Vector2D& v);

}  // namespace Math

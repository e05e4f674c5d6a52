#pragma once
// Arithmetic shared by the 2-D shape tests. Every expression keeps the
// operand order the collision code's exact comparisons were tuned against.

#include <algorithm>
#include <cmath>

#include "math/Math_Vector2D.h"

namespace Math::Internal {

inline float Cross(const Vector2D& u, const Vector2D& v) { return u.x * v.y - u.y * v.x; }
inline bool NearZero(float v) { return -kEpsilon <= v && v <= kEpsilon; }
inline bool InUnitRange(float s) { return s >= 0.0f && s <= 1.0f; }

// Parameter of p along origin + s * direction, read from the x axis unless
// the direction is nearly vertical.
inline float AxisParameter(const Vector2D& p, const Vector2D& origin, const Vector2D& direction) {
  if (std::fabs(direction.x) >= kEpsilon) return (p.x - origin.x) / direction.x;
  return (p.y - origin.y) / direction.y;
}

// Where two carriers origin1 + s1 * d1 and origin2 + s2 * d2 cross.
struct Crossing {
  bool parallel;
  float s1;
  float s2;
};

inline Crossing CrossCarriers(const Vector2D& origin1, const Vector2D& d1, const Vector2D& origin2,
                              const Vector2D& d2) {
  const float c = Cross(d1, d2);
  if (NearZero(c)) return {true, 0.0f, 0.0f};
  const Vector2D w = origin2 - origin1;
  return {false, Cross(w, d2) / c, Cross(w, d1) / c};
}

// The quadratic |origin + s * d - centre|^2 = r^2.
struct CircleRoots {
  float a;
  float b;
  float discriminant;
};

inline CircleRoots SolveCircle(const Vector2D& o, const Vector2D& d, const Vector2D& k, float r) {
  CircleRoots q;
  q.a = d.Dot(d);
  q.b = 2.0f * d.Dot(o - k);
  const float c = o.x * o.x - 2.0f * o.x * k.x + k.x * k.x + o.y * o.y - 2.0f * o.y * k.y + k.y * k.y - r * r;
  q.discriminant = q.b * q.b - 4.0f * q.a * c;
  return q;
}

inline float SingleRoot(const CircleRoots& q) { return -q.b / (2.0f * q.a); }
inline float NearRoot(const CircleRoots& q, float root) { return (-q.b - root) / (2.0f * q.a); }
inline float FarRoot(const CircleRoots& q, float root) { return (root - q.b) / (2.0f * q.a); }

inline Vector2D PointAt(const Vector2D& origin, const Vector2D& d, float s) { return origin + d * s; }

// Degrees between two directions, each made a unit vector first (a zero
// direction gives 0 / 0).
inline float DegreesBetween(const Vector2D& a, const Vector2D& b) {
  const Vector2D u = Normalized(a);
  const Vector2D v = Normalized(b);
  // Rounding can push the quotient just past 1, where acos has no answer.
  const float cosine = std::clamp(u.Dot(v) / (u.Length() * v.Length()), -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

}  // namespace Math::Internal

#pragma once
// Random values from the engine's generator (Core::Rand). Each call draws
// one number t = Rand() / 32767 and uses it for every component, so the
// results lie on the straight line between the two bounds.

#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Math {

// 0..|n| with the sign of n, both ends included; fractions above one half
// round up, an exact half rounds down.
int RandomInt(int n);
// min + t * (max - min); max may be below min.
float RandomFloat(float min, float max);
Vector2D RandomVector2D(const Vector2D& a, const Vector2D& b);
Color RandomColor(const Color& a, const Color& b);

}  // namespace Math

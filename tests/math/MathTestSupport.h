/*
 * Makes failed assertions readable and vector comparisons tolerant of rounding. GoogleTest finds
 * the PrintTo overloads by argument-dependent lookup, so they must stay in the namespace of the
 * types they print. Tests call the ExpectNear overloads themselves; the default tolerance is ten
 * times looser in 3D (1e-4) than in 2D (1e-5).
 */
#pragma once
// Printing and comparison helpers shared by the maths tests.

#include <gtest/gtest.h>

#include <ostream>

#include "math/Math_Color.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"

namespace Math {

inline void PrintTo(const Vector2D& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3D& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const LineSegment2D& s, std::ostream* os) {
  PrintTo(s.points[0], os);
  *os << "-";
  PrintTo(s.points[1], os);
}

}  // namespace Math

namespace MathTest {

inline void ExpectNear(const Math::Vector2D& actual, const Math::Vector2D& expected, float tolerance = 1e-5f) {
  // Each check appends the other coordinate, so a failure on one axis still shows the whole
  // vector.
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "y " << actual.y;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "x " << actual.x;
}

inline void ExpectNear(const Math::Vector3D& actual, const Math::Vector3D& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace MathTest

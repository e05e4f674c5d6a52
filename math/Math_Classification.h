#pragma once
// Result codes shared by every shape, point, plane and frustum test. The
// collision library compares against these values directly, so the numbers
// are part of the interface and must not change.

namespace Math {

enum Classification : int {
  INTERSECTING = 0,
  NOT_INTERSECTING = 1,
  OUTSIDE = 2,
  INSIDE = 3,
  IN_FRONT = 8,
  BEHIND = 9,
  TANGENT = 13,
  ONE_INTERSECTION = 14,
  TWO_INTERSECTIONS = 15,
  COINCIDENT = 19,
  PARALLEL = 20,
  COLLINEAR_APART = 21,
  OPPOSITE_OVERLAP = 22,
  SAME_DIRECTION_OVERLAP = 23,
  CONTAINS = 26,
  INTERNALLY_TANGENT = 27,
  EXTERNALLY_TANGENT = 28,
};

}  // namespace Math

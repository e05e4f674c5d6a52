#pragma once
// A 2-D ray: origin + s * direction for s >= 0. The direction is never
// normalized here.

#include "math/Math_Classification.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Math {

class Circle2D;
class Line2D;

class Ray2D {
public:
  Vector2D origin;
  Vector2D direction;

  Ray2D() = default;
  Ray2D(const Vector2D& originValue, const Vector2D& directionValue) : origin(originValue), direction(directionValue) {}
  Ray2D(const Ray2D&) = default;
  Ray2D& operator=(const Ray2D&) = default;
  virtual ~Ray2D() = default;

  virtual LuaScript* GetScript() { return nullptr; }
  // Script binding comes with the script layer; until then nothing is pushed.
  virtual int PushToScript(lua_State*) { return 0; }

  const Vector2D& GetOrigin() const { return origin; }
  void SetOrigin(const Vector2D& o) { origin = o; }
  const Vector2D& GetDirection() const { return direction; }
  void SetDirection(const Vector2D& d) { direction = d; }

  // INTERSECTING (point), NOT_INTERSECTING, PARALLEL, COLLINEAR_APART,
  // OPPOSITE_OVERLAP (segment between the origins) or
  // SAME_DIRECTION_OVERLAP (the ray that starts further along).
  Classification ClassifyToRay(const Ray2D& other, Vector2D& point, LineSegment2D& segment, Ray2D& ray) const;
  // NOT_INTERSECTING, ONE_INTERSECTION or TWO_INTERSECTIONS.
  Classification ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const;
  bool Tangent(const Circle2D& circle, Vector2D& point) const;

  bool Perpendicular(const Ray2D& other) const;
  bool Parallel(const Ray2D& other) const;
  // Degrees; only the other's direction is read.
  float AngleBetween(const Ray2D& other) const;
  float AngleBetween(const Line2D& other) const;
};

}  // namespace Math

#pragma once
// An infinite 2-D line through a point along a direction (not normalized).

#include "math/Math_Classification.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Math {

class Circle2D;
class Ray2D;

class Line2D {
public:
  Vector2D point;
  Vector2D direction;

  Line2D() = default;
  Line2D(const Vector2D& pointValue, const Vector2D& directionValue) : point(pointValue), direction(directionValue) {}
  Line2D(const Line2D&) = default;
  Line2D& operator=(const Line2D&) = default;
  virtual ~Line2D() = default;

  virtual LuaScript* GetScript() { return nullptr; }
  // Script binding comes with the script layer; until then nothing is pushed.
  virtual int PushToScript(lua_State*) { return 0; }

  const Vector2D& GetPoint() const { return point; }
  void SetPoint(const Vector2D& p) { point = p; }
  const Vector2D& GetDirection() const { return direction; }
  void SetDirection(const Vector2D& d) { direction = d; }

  // INTERSECTING (point), COINCIDENT or PARALLEL.
  Classification ClassifyToLine(const Line2D& other, Vector2D& intersection) const;
  // INTERSECTING (point), NOT_INTERSECTING, COINCIDENT or PARALLEL.
  Classification ClassifyToRay(const Ray2D& ray, Vector2D& intersection) const;
  // NOT_INTERSECTING, INTERSECTING (two points) or TANGENT.
  Classification ClassifyToCircle(const Circle2D& circle, Vector2D points[2]) const;
  bool Tangent(const Circle2D& circle, Vector2D& touching) const;

  bool Perpendicular(const Line2D& other) const;
  bool Parallel(const Line2D& other) const;
  // Degrees; only the other's direction is read.
  float AngleBetween(const Line2D& other) const;
  float AngleBetween(const Ray2D& other) const;
};

}  // namespace Math

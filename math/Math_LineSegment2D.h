#pragma once
// A 2-D line segment from point A to point B. Its direction is B - A; used
// as a collision shape its front side is that direction turned a quarter
// counter-clockwise.

#include "math/Math_Classification.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Math {

class Circle2D;
class Ray2D;
class Line2D;

class LineSegment2D {
public:
  Vector2D points[2];  // A, B

  LineSegment2D() = default;
  LineSegment2D(const Vector2D& a, const Vector2D& b) : points{a, b} {}
  LineSegment2D(const LineSegment2D&) = default;
  LineSegment2D& operator=(const LineSegment2D&) = default;
  virtual ~LineSegment2D() = default;

  virtual LuaScript* GetScript() { return nullptr; }
  // Script binding comes with the script layer; until then nothing is pushed.
  virtual int PushToScript(lua_State*) { return 0; }

  const Vector2D& GetPointA() const { return points[0]; }
  const Vector2D& GetPointB() const { return points[1]; }
  void SetPointA(const Vector2D& p) { points[0] = p; }
  void SetPointB(const Vector2D& p) { points[1] = p; }
  Vector2D Direction() const { return points[1] - points[0]; }

  // INTERSECTING (point), NOT_INTERSECTING, COINCIDENT (overlap), PARALLEL or
  // COLLINEAR_APART. Parallel segments within 1 (squared length units) of
  // each other's carrier count as collinear.
  Classification ClassifyToLineSegment(const LineSegment2D& other, Vector2D& point, LineSegment2D& overlap) const;
  Classification ClassifyToRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const;
  Classification ClassifyToLine(const Line2D& line, Vector2D& point) const;
  // NOT_INTERSECTING, TANGENT, ONE_INTERSECTION or TWO_INTERSECTIONS.
  Classification ClassifyToCircle(const Circle2D& circle, Vector2D intersections[2]) const;
  bool Tangent(const Circle2D& circle, Vector2D& point) const;

  bool Perpendicular(const LineSegment2D& other) const;
  bool Parallel(const LineSegment2D& other) const;
  // Parallel and on one carrier.
  bool Alligned(const LineSegment2D& other) const;
  // Radians.
  float AngleBetween(const LineSegment2D& other) const;

  // A then B, 16 bytes; a failed read leaves the segment unchanged.
  void Save(Core::File& file) const;
  void Load(Core::File& file);
};

// The segment test without outputs; parallel segments count as collinear
// only when exactly on one carrier.
Classification ClassifyLineSegments(const LineSegment2D& a, const LineSegment2D& b);

}  // namespace Math

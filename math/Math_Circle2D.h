#pragma once
// A 2-D circle of centre and radius.

#include "math/Math_Classification.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Math {

class LineSegment2D;

class Circle2D {
public:
  Vector2D center;
  float radius = 1.0f;

  Circle2D() = default;
  Circle2D(const Vector2D& centre, float radiusValue) : center(centre), radius(radiusValue) {}
  Circle2D(const Circle2D&) = default;
  Circle2D& operator=(const Circle2D&) = default;
  virtual ~Circle2D() = default;

  virtual LuaScript* GetScript() { return nullptr; }
  // Script binding comes with the script layer; until then nothing is pushed.
  virtual int PushToScript(lua_State*) { return 0; }

  const Vector2D& GetCenter() const { return center; }
  void SetCenter(const Vector2D& c) { center = c; }
  float GetRadius() const { return radius; }
  void SetRadius(float r) { radius = r; }

  // CONTAINS, INSIDE, COINCIDENT, INTERNALLY_TANGENT, OUTSIDE,
  // EXTERNALLY_TANGENT or TWO_INTERSECTIONS.
  Classification ClassifyToCircle(const Circle2D& other, Vector2D points[2]) const;
  // The segment's own circle test against this circle.
  Classification ClassifyToLineSegment(const LineSegment2D& segment, Vector2D points[2]) const;

  // Centre then radius, 12 bytes; a failed read leaves the circle unchanged.
  void Save(Core::File& file) const;
  void Load(Core::File& file);
};

}  // namespace Math

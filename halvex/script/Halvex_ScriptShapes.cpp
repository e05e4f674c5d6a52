// The script tables of the 2-D shapes and rectangles (LineSegment2D,
// Circle2D, Ray2D, Line2D, HvxRect): values the script owns, a copy in the
// userdata, so that a shape a test hands back stays valid however long the
// script keeps it and writing to it never reaches into the engine.

#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

namespace Halvex::ScriptTables {

namespace {
namespace shapes_local {

// ---- LineSegment2D ----

using Segment = LineSegment2D;
// Makes a table entry out of a function that takes a Segment&. The function is a template argument
// of TypedValue, so its signature is checked at compile time and each function gets its own
// instantiation. CIR, RAY and LIN do the same for the other shapes.
#define SEG(f) &TypedValue<Segment, &f>

// What the push helper returns goes back as the number of results, so a getter needs no count of
// its own.
int SegGetPointA(lua_State* state, Segment& s) { return PushPoint(state, s.GetPointA()); }
int SegGetPointB(lua_State* state, Segment& s) { return PushPoint(state, s.GetPointB()); }
// Called with no argument, the setter leaves the point as it was and raises nothing. Only the copy
// held by the script is changed, since s is that copy.
int SegSetPointA(lua_State* state, Segment& s) {
  if (Top(state) >= 1) s.SetPointA(Lua::GetPoint2D(state, 1));
  return 0;
}
int SegSetPointB(lua_State* state, Segment& s) {
  if (Top(state) >= 1) s.SetPointB(Lua::GetPoint2D(state, 1));
  return 0;
}
// Accepts either a segment or the two end points of one. Both forms fill the same local, so the
// classification and the three results are identical whichever way the script calls it.
int SegClassifyToLineSegment(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  Segment other;
  // The segment form is tried first. When argument 1 is a segment, further arguments are ignored.
  if (const Segment* given = ShapeAt<Segment>(state, 1, "LineSegment2D")) {
    other = *given;
  } else if (Top(state) >= 2) {
    // With points (0, 0) and (4, 0) as arguments, this compares against the segment from (0, 0) to
    // (4, 0), with no segment object needed in the script.
    other = Segment(Lua::GetPoint2D(state, 1), Lua::GetPoint2D(state, 2));
  } else {
    // A single argument that is not a segment ends here with no results, so the script reads nil
    // instead of a code.
    return 0;
  }
  Vector2D point;
  // Starts as a zero-length segment at the origin, which is what the script receives if the
  // classification does not write an overlap.
  Segment overlap(Vector2D(0, 0), Vector2D(0, 0));
  // The call fills point and overlap by reference, so it has to run before either of them is
  // pushed.
  const int code = s.ClassifyToLineSegment(other, point, overlap);
  lua_pushinteger(state, code);
  PushPoint(state, point);
  PushSegment(state, overlap);
  // Lua takes the top three stack values in the order they were pushed: code, point, overlap. The
  // count must change together with the pushes above.
  return 3;
}
// One body serves Perpendicular, Parallel and Alligned, with the test chosen at compile time. A
// math method fits only if it is const, takes a const Segment& and returns bool; any other
// signature fails to compile in the table.
template <bool (Segment::*Test)(const Segment&) const>
int SegPairTest(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Segment* other = ShapeAt<Segment>(state, 1, "LineSegment2D");
  // A wrong argument gives no result rather than false. The script sees nil, which is also false
  // in a condition but differs from false in a comparison.
  if (!other) return 0;
  return PushBool(state, (s.*Test)(*other));
}
// Kept apart from SegPairTest because the result is a number, not a bool; the argument handling is
// the same.
int SegAngleBetween(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Segment* other = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!other) return 0;
  return PushNumber(state, s.AngleBetween(*other));
}
int SegClassifyToCircle(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  // Room for two points, because a segment can cross a circle twice. Both slots are pushed
  // whatever the code says, so the script always gets three results for a valid circle and has to
  // read the code first to know what the points mean.
  Vector2D points[2];
  lua_pushinteger(state, s.ClassifyToCircle(*circle, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int SegTangent(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D point;
  // The call writes point while its bool is being pushed, so the point must be pushed afterwards.
  // That also fixes the result order: the bool first, then the point.
  PushBool(state, s.Tangent(*circle, point));
  PushPoint(state, point);
  return 2;
}
// Returns the code, a point and an overlap segment, the same shape of result as
// ClassifyToLineSegment. RayClassifyToLineSegment ends in the same math call, so a change to these
// results should be made in both.
int SegClassifyToRay(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Ray2D* ray = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!ray) return 0;
  Vector2D point;
  Segment overlap(Vector2D(0, 0), Vector2D(0, 0));
  lua_pushinteger(state, s.ClassifyToRay(*ray, point, overlap));
  PushPoint(state, point);
  PushSegment(state, overlap);
  return 3;
}
// Only a code and a point come back here: unlike the segment and ray versions, the math call has
// no overlap output.
int SegClassifyToLine(lua_State* state, Segment& s) {
  if (Top(state) < 1) return 0;
  const Line2D* line = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!line) return 0;
  Vector2D point;
  lua_pushinteger(state, s.ClassifyToLine(*line, point));
  PushPoint(state, point);
  return 2;
}

// ---- Circle2D ----

#define CIR(f) &TypedValue<Circle2D, &f>

int CirGetCenter(lua_State* state, Circle2D& c) { return PushPoint(state, c.GetCenter()); }
int CirSetCenter(lua_State* state, Circle2D& c) {
  if (Top(state) >= 1) c.SetCenter(Lua::GetPoint2D(state, 1));
  return 0;
}
int CirGetRadius(lua_State* state, Circle2D& c) { return PushNumber(state, c.GetRadius()); }
// The radius is narrowed to a float and passed on with no range check here, so zero and negative
// numbers reach SetRadius as they are.
int CirSetRadius(lua_State* state, Circle2D& c) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(radius, 1);
  c.SetRadius(Lua::ToF32(radius));
  return 0;
}
// Accepts a circle, or a center point followed by a radius. A call with one argument works only if
// that argument is a circle; otherwise there are no results.
int CirClassifyToCircle(lua_State* state, Circle2D& c) {
  if (Top(state) < 1) return 0;
  Circle2D other;
  if (const Circle2D* given = ShapeAt<Circle2D>(state, 1, "Circle2D")) {
    other = *given;
  } else if (Top(state) >= 2) {
    // The radius is argument 2 because the center takes up argument 1. For a point (3, 4) and the
    // number 5, the circle compared against has center (3, 4) and radius 5.
    HVX_NUMBER(radius, 2);
    other = Circle2D(Lua::GetPoint2D(state, 1), Lua::ToF32(radius));
  } else {
    return 0;
  }
  Vector2D points[2];
  lua_pushinteger(state, c.ClassifyToCircle(other, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int CirClassifyToLineSegment(lua_State* state, Circle2D& c) {
  if (Top(state) < 1) return 0;
  const Segment* segment = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!segment) return 0;
  Vector2D points[2];
  // The roles are swapped: the segment does the work and this circle is its argument. The code and
  // points are therefore those of segment:ClassifyToCircle(circle), and the codes are to be read
  // from the segment's side.
  lua_pushinteger(state, segment->ClassifyToCircle(c, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}

// ---- Ray2D ----

#define RAY(f) &TypedValue<Ray2D, &f>

int RayGetOrigin(lua_State* state, Ray2D& r) { return PushPoint(state, r.GetOrigin()); }
int RaySetOrigin(lua_State* state, Ray2D& r) {
  if (Top(state) >= 1) r.SetOrigin(Lua::GetPoint2D(state, 1));
  return 0;
}
// The direction travels through PushVector and GetVector2D, while the origin uses the point
// helpers. Getter and setter have to stay on the same pair.
int RayGetDirection(lua_State* state, Ray2D& r) { return PushVector(state, r.GetDirection()); }
// Reads its argument even when there is none: the direction becomes (0, 0).
int RaySetDirection(lua_State* state, Ray2D& r) {
  r.SetDirection(Lua::GetVector2D(state, 1));
  return 0;
}
// The only method here with four results: the code, a point, a segment and a ray, one output for
// each kind of intersection the math call can report.
int RayClassifyToRay(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Ray2D* other = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!other) return 0;
  Vector2D point;
  Segment segment(Vector2D(0, 0), Vector2D(0, 0));
  // Segment and ray both start as zeros at the origin, so the outputs that the classification
  // leaves alone still have a known value when they are pushed.
  Ray2D ray(Vector2D(0, 0), Vector2D(0, 0));
  lua_pushinteger(state, r.ClassifyToRay(*other, point, segment, ray));
  PushPoint(state, point);
  PushSegment(state, segment);
  PushRay(state, ray);
  return 4;
}
// The ray counterpart of SegPairTest, used for Perpendicular and Parallel. It takes ray arguments
// only; a segment or line given here yields no result.
template <bool (Ray2D::*Test)(const Ray2D&) const>
int RayPairTest(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Ray2D* other = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!other) return 0;
  return PushBool(state, (r.*Test)(*other));
}
int RayAngleBetween(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Ray2D* other = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!other) return 0;
  return PushNumber(state, r.AngleBetween(*other));
}
int RayClassifyToCircle(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  // As with the segment, both points are pushed even if the ray meets the circle once or not at
  // all.
  Vector2D points[2];
  lua_pushinteger(state, r.ClassifyToCircle(*circle, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int RayTangent(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D point;
  PushBool(state, r.Tangent(*circle, point));
  PushPoint(state, point);
  return 2;
}
int RayClassifyToLineSegment(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Segment* segment = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!segment) return 0;
  Vector2D point;
  Segment overlap(Vector2D(0, 0), Vector2D(0, 0));
  // The segment classifies itself against this ray, so ray:ClassifyToLineSegment(segment) and
  // segment:ClassifyToRay(ray) give the same code, point and overlap.
  lua_pushinteger(state, segment->ClassifyToRay(r, point, overlap));
  PushPoint(state, point);
  PushSegment(state, overlap);
  return 3;
}
int RayClassifyToLine(lua_State* state, Ray2D& r) {
  if (Top(state) < 1) return 0;
  const Line2D* line = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!line) return 0;
  Vector2D point;
  // The line does the classification with this ray as its argument, which keeps one implementation
  // behind both LineClassifyToRay and this method.
  lua_pushinteger(state, line->ClassifyToRay(r, point));
  PushPoint(state, point);
  return 2;
}

// ---- Line2D ----

#define LIN(f) &TypedValue<Line2D, &f>

int LineGetPoint(lua_State* state, Line2D& l) { return PushPoint(state, l.GetPoint()); }
int LineSetPoint(lua_State* state, Line2D& l) {
  if (Top(state) >= 1) l.SetPoint(Lua::GetPoint2D(state, 1));
  return 0;
}
int LineGetDirection(lua_State* state, Line2D& l) { return PushVector(state, l.GetDirection()); }
int LineSetDirection(lua_State* state, Line2D& l) {
  // Without an argument the line keeps its direction, whereas the ray's setter stores (0, 0) in
  // that case.
  if (Top(state) >= 1) l.SetDirection(Lua::GetVector2D(state, 1));
  return 0;
}
int LineClassifyToLine(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Line2D* other = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!other) return 0;
  Vector2D point;
  lua_pushinteger(state, l.ClassifyToLine(*other, point));
  PushPoint(state, point);
  return 2;
}
// Holds the test for two lines, used for Perpendicular and Parallel. The member pointer is fixed
// at compile time, so each table entry calls its own math method directly.
template <bool (Line2D::*Test)(const Line2D&) const>
int LinePairTest(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Line2D* other = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!other) return 0;
  return PushBool(state, (l.*Test)(*other));
}
int LineAngleBetween(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Line2D* other = ShapeAt<Line2D>(state, 1, "Line2D");
  if (!other) return 0;
  return PushNumber(state, l.AngleBetween(*other));
}
int LineClassifyToCircle(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D points[2];
  // The math call fills the array before the two pushes below read it.
  lua_pushinteger(state, l.ClassifyToCircle(*circle, points));
  PushPoint(state, points[0]);
  PushPoint(state, points[1]);
  return 3;
}
int LineTangent(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Circle2D* circle = ShapeAt<Circle2D>(state, 1, "Circle2D");
  if (!circle) return 0;
  Vector2D point;
  PushBool(state, l.Tangent(*circle, point));
  PushPoint(state, point);
  return 2;
}
int LineClassifyToRay(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Ray2D* ray = ShapeAt<Ray2D>(state, 1, "Ray2D");
  if (!ray) return 0;
  Vector2D point;
  lua_pushinteger(state, l.ClassifyToRay(*ray, point));
  PushPoint(state, point);
  return 2;
}
int LineClassifyToLineSegment(lua_State* state, Line2D& l) {
  if (Top(state) < 1) return 0;
  const Segment* segment = ShapeAt<Segment>(state, 1, "LineSegment2D");
  if (!segment) return 0;
  Vector2D point;
  // Delegates to the segment, so the code has the same meaning as in segment:ClassifyToLine(line).
  lua_pushinteger(state, segment->ClassifyToLine(l, point));
  PushPoint(state, point);
  return 2;
}

// ---- HvxRect ----

template <float C2::HvxRect::*Field>
int RectGet(lua_State* state, void* self) {
  // The cast from void* is unchecked, so this must be registered only in the HvxRect table, where
  // self is a rectangle. The member pointer then picks one of its four floats, and the property
  // helper works on that address directly.
  return Lua::GetFloatProperty(state, &(static_cast<C2::HvxRect*>(self)->*Field));
}
// The writing half of RectGet. It changes the float inside the script's own copy, so an edited
// rectangle has no effect on the engine until the script passes it to something.
template <float C2::HvxRect::*Field>
int RectSet(lua_State* state, void* self) {
  return Lua::SetFloatProperty(state, &(static_cast<C2::HvxRect*>(self)->*Field));
}

}  // namespace shapes_local
}  // namespace

// The table is built on the first call and then shared: every caller gets a reference to the same
// static object, which lives until the program ends.
const Lua::ScriptClass& LineSegment2DClass() {
  using namespace shapes_local;
  // Each record leaves its second slot null and fills the third, because a shape is a plain value
  // and not a Core::Object; the sound and sprite tables use the second slot instead. The strings
  // are the names scripts call, so changing one, including the spelling of Alligned, breaks
  // scripts that use it.
  static const Lua::ScriptClass scriptClass{
      "LineSegment2D",
      {
          {"GetPointA", nullptr, SEG(SegGetPointA)},
          {"GetPointB", nullptr, SEG(SegGetPointB)},
          {"SetPointA", nullptr, SEG(SegSetPointA)},
          {"SetPointB", nullptr, SEG(SegSetPointB)},
          {"ClassifyToLineSegment", nullptr, SEG(SegClassifyToLineSegment)},
          {"Perpendicular", nullptr, SEG(SegPairTest<&Segment::Perpendicular>)},
          {"Parallel", nullptr, SEG(SegPairTest<&Segment::Parallel>)},
          {"Alligned", nullptr, SEG(SegPairTest<&Segment::Alligned>)},
          {"AngleBetween", nullptr, SEG(SegAngleBetween)},
          {"ClassifyToCircle", nullptr, SEG(SegClassifyToCircle)},
          {"Tangent", nullptr, SEG(SegTangent)},
          {"ClassifyToRay", nullptr, SEG(SegClassifyToRay)},
          {"ClassifyToLine", nullptr, SEG(SegClassifyToLine)},
      },
      true};
  return scriptClass;
}

// A circle offers classification only against circles and segments. For a ray or a line, the
// script calls ClassifyToCircle on that shape and passes the circle.
const Lua::ScriptClass& Circle2DClass() {
  using namespace shapes_local;
  static const Lua::ScriptClass scriptClass{"Circle2D",
                                            {
                                                {"GetCenter", nullptr, CIR(CirGetCenter)},
                                                {"SetCenter", nullptr, CIR(CirSetCenter)},
                                                {"GetRadius", nullptr, CIR(CirGetRadius)},
                                                {"SetRadius", nullptr, CIR(CirSetRadius)},
                                                {"ClassifyToCircle", nullptr, CIR(CirClassifyToCircle)},
                                                {"ClassifyToLineSegment", nullptr, CIR(CirClassifyToLineSegment)},
                                            },
                                            true};
  return scriptClass;
}

// Rays have no Alligned entry, unlike segments. The two entries built from RayPairTest differ only
// in their template argument.
const Lua::ScriptClass& Ray2DClass() {
  using namespace shapes_local;
  static const Lua::ScriptClass scriptClass{"Ray2D",
                                            {
                                                {"GetOrigin", nullptr, RAY(RayGetOrigin)},
                                                {"SetOrigin", nullptr, RAY(RaySetOrigin)},
                                                {"GetDirection", nullptr, RAY(RayGetDirection)},
                                                {"SetDirection", nullptr, RAY(RaySetDirection)},
                                                {"ClassifyToRay", nullptr, RAY(RayClassifyToRay)},
                                                {"Perpendicular", nullptr, RAY(RayPairTest<&Ray2D::Perpendicular>)},
                                                {"Parallel", nullptr, RAY(RayPairTest<&Ray2D::Parallel>)},
                                                {"AngleBetween", nullptr, RAY(RayAngleBetween)},
                                                {"ClassifyToCircle", nullptr, RAY(RayClassifyToCircle)},
                                                {"Tangent", nullptr, RAY(RayTangent)},
                                                {"ClassifyToLineSegment", nullptr, RAY(RayClassifyToLineSegment)},
                                                {"ClassifyToLine", nullptr, RAY(RayClassifyToLine)},
                                            },
                                            true};
  return scriptClass;
}

// Four of the entries share their names with ray entries but return line results; ClassifyToRay,
// for example, gives two values here, while the ray's own version gives four.
const Lua::ScriptClass& Line2DClass() {
  using namespace shapes_local;
  static const Lua::ScriptClass scriptClass{"Line2D",
                                            {
                                                {"GetPoint", nullptr, LIN(LineGetPoint)},
                                                {"SetPoint", nullptr, LIN(LineSetPoint)},
                                                {"GetDirection", nullptr, LIN(LineGetDirection)},
                                                {"SetDirection", nullptr, LIN(LineSetDirection)},
                                                {"ClassifyToLine", nullptr, LIN(LineClassifyToLine)},
                                                {"Perpendicular", nullptr, LIN(LinePairTest<&Line2D::Perpendicular>)},
                                                {"Parallel", nullptr, LIN(LinePairTest<&Line2D::Parallel>)},
                                                {"AngleBetween", nullptr, LIN(LineAngleBetween)},
                                                {"ClassifyToCircle", nullptr, LIN(LineClassifyToCircle)},
                                                {"Tangent", nullptr, LIN(LineTangent)},
                                                {"ClassifyToRay", nullptr, LIN(LineClassifyToRay)},
                                                {"ClassifyToLineSegment", nullptr, LIN(LineClassifyToLineSegment)},
                                            },
                                            true};
  return scriptClass;
}

const Lua::ScriptClass& HvxRectClass() {
  using namespace shapes_local;
  using R = C2::HvxRect;
  // The method list is empty: a rectangle is used through its four properties, each a getter and a
  // setter made from the same field. Both halves of an entry must name the same member, or a
  // script would read one side and write another.
  static const Lua::ScriptClass scriptClass{"HvxRect",
                                            {},
                                            true,
                                            false,
                                            {
                                                {"top", &RectGet<&R::top>, &RectSet<&R::top>},
                                                {"left", &RectGet<&R::left>, &RectSet<&R::left>},
                                                {"right", &RectGet<&R::right>, &RectSet<&R::right>},
                                                {"bottom", &RectGet<&R::bottom>, &RectSet<&R::bottom>},
                                            }};
  return scriptClass;
}

#undef SEG
#undef CIR
#undef RAY
#undef LIN

}  // namespace Halvex::ScriptTables

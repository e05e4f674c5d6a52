/*
 * Hands each pair or static test straight to its narrow-phase function with the arguments
 * unchanged and keeps no state of its own, so results appear only in the dynamic objects. A
 * derived class can override single calls and leave the rest to these bodies.
 */
#include "collision2d/Collision_PassTests.h"

#include "collision2d/Collision_NarrowPhase.h"

namespace Collision2D {

void PassTests::RectanglePair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex) {
  TestRectanglePair(a, b, layerIndex);
}

void PassTests::GeometricPair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex) {
  TestGeometricPair(a, b, layerIndex);
}

void PassTests::MovingStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                                   const std::uint8_t* layerIndex) {
  // The layer index is passed on as a pointer without being read, so a null one reaches the narrow
  // phase, which counts it as layer 0.
  TestMovingStaticCircle(object, circle, layerIndex);
}

void PassTests::MovingStaticLineSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                                        const std::uint8_t* layerIndex) {
  TestMovingStaticSegment(object, segment, layerIndex);
}

void PassTests::IdleStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                                 const std::uint8_t* layerIndex) {
  TestIdleStaticCircle(object, circle, layerIndex);
}

void PassTests::IdleStaticLineSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                                      const std::uint8_t* layerIndex) {
  TestIdleStaticSegment(object, segment, layerIndex);
}

PassTests& PassTests::Default() {
  // Built once, on the first call, and shared by every caller; callers must not delete it.
  static PassTests forwarding;
  return forwarding;
}

}  // namespace Collision2D

// The pair dispatcher: cuts a candidate pair's frame motion into sub-steps,
// runs the pair tests that fit who moved, turns the first sub-step with a
// contact into one hit record in each object, and the rectangle-only test.

#include "collision2d/Collision_NarrowPhase.h"

#include <algorithm>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Internal_ContactProtocol.h"

namespace Collision2D {

namespace {

// The sub-step count of a pair; 0 when there is nothing to step. Counts are
// bounded by Update; one read from elsewhere must not turn into an
// unbounded loop.
std::int32_t PairSteps(std::int32_t steps) {
  if (steps < 1) return 0;
  return steps > kHighestMaximumInterpolationValue ? kHighestMaximumInterpolationValue : steps;
}

// The frame fraction of a contact at time t of sub-step k. Rounding of the
// two products can overshoot the end of the frame by one unit in the last
// place; a contact never lies beyond the new pose.
float FrameFraction(float f, float k, float t) {
  const float fraction = f * (k - 1.0f) + f * t;
  return fraction > 1.0f ? 1.0f : fraction;
}

void SetContactPose(DGEO_C& record, const DynamicObject& object, float fraction) {
  record.contactPosition = object.PositionAt(Math::Vector2D(), fraction);
  record.contactOrientation = object.oldOrientation + object.deltaOrientation * fraction;
}

void SetRestingPose(DGEO_C& record, const DynamicObject& object) {
  record.contactPosition = object.oldPosition;
  record.contactOrientation = object.oldOrientation;
}

std::uint32_t IdOf(const DynamicObject& object, std::uint8_t layerIndex) {
  return MakeCollisionId(object.slot + kDynamicObjectBase, layerIndex, object.zCollision);
}

// Both moved: the first sub-step in which either object touches decides.
bool BothMoving(DynamicObject& a, DynamicObject& b, DGEO_C& recordA, DGEO_C& recordB) {
  const std::int32_t n = PairSteps(std::max(a.interpolationSteps, b.interpolationSteps));
  if (n == 0) return false;
  const float f = 1.0f / static_cast<float>(n);
  for (std::int32_t step = 1; step <= n; ++step) {
    const float k = static_cast<float>(step);
    float tA = Internal::kNoContactTime;
    float tB = Internal::kNoContactTime;
    std::uint8_t hitA = 0, hitB = 0;
    bool anyA = false, anyB = false;
    auto collect = [&]() {
      anyA = anyA || hitA != 0;
      anyB = anyB || hitB != 0;
      hitA = 0;
      hitB = 0;
    };
    TestMovingSegmentsSegments(a, b, f, k, tA, tB, n, hitA, hitB);
    collect();
    TestMovingSegmentsCircles(a, b, f, k, tA, tB, n, hitA, hitB);
    collect();
    TestMovingSegmentsCircles(b, a, f, k, tB, tA, n, hitB, hitA);
    collect();
    TestMovingCirclesCircles(a, b, f, k, tA, tB, hitA, hitB);
    collect();
    if (anyA) {
      const float fraction = FrameFraction(f, k, tA);
      SetContactPose(recordA, a, fraction);
      if (!anyB) SetContactPose(recordB, b, fraction);
    }
    if (anyB) {
      const float fraction = FrameFraction(f, k, tB);
      SetContactPose(recordB, b, fraction);
      if (!anyA) SetContactPose(recordA, a, fraction);
    }
    if (anyA || anyB) return true;
  }
  return false;
}

// Only a moved: b is met at its old pose.
bool OneMoving(DynamicObject& a, DynamicObject& b, DGEO_C& recordA, DGEO_C& recordB) {
  const std::int32_t n = PairSteps(a.interpolationSteps);
  if (n == 0) return false;
  const float f = 1.0f / static_cast<float>(n);
  for (std::int32_t step = 1; step <= n; ++step) {
    const float k = static_cast<float>(step);
    float t = Internal::kNoContactTime;
    // All four run, whatever the earlier ones found.
    bool any = TestOneMovingSegmentsSegments(a, b, f, k, t);
    any = TestOneMovingSegmentsCircles(a, b, f, k, t) || any;
    any = TestOneMovingCirclesSegments(a, b, f, k, t) || any;
    any = TestOneMovingCirclesCircles(a, b, f, k, t) || any;
    if (any) {
      SetContactPose(recordA, a, FrameFraction(f, k, t));
      SetRestingPose(recordB, b);
      return true;
    }
  }
  return false;
}

bool Idle(DynamicObject& a, DynamicObject& b, DGEO_C& recordA, DGEO_C& recordB) {
  if (!a.updateOnIdle) return false;
  bool any = TestIdleSegmentsSegments(a, b);
  any = TestIdleSegmentsCircles(a, b) || any;
  any = TestIdleCirclesSegments(a, b) || any;
  any = TestIdleCirclesCircles(a, b) || any;
  if (!any) return false;
  SetRestingPose(recordA, a);
  SetRestingPose(recordB, b);
  return true;
}

}  // namespace

void TestGeometricPair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex) {
  // An object is never its own candidate; both need shapes to test.
  if (&a == &b || !a.currentCollisionFrame || !b.currentCollisionFrame) return;
  DGEO_C& recordA = a.collisionResults.geometricHits.UnderConstruction();
  DGEO_C& recordB = b.collisionResults.geometricHits.UnderConstruction();
  bool contact = false;
  if (a.moved && b.moved) {
    contact = BothMoving(a, b, recordA, recordB);
  } else if (a.moved) {
    contact = OneMoving(a, b, recordA, recordB);
  } else {
    contact = Idle(a, b, recordA, recordB);
  }
  if (!contact) return;
  recordA.id = IdOf(b, layerIndex);
  recordA.owner = b.owner;
  recordB.id = IdOf(a, layerIndex);
  recordB.owner = a.owner;
  a.collisionResults.CommitGeometricHit();
  b.collisionResults.CommitGeometricHit();
}

void TestRectanglePair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex) {
  if (&a == &b) return;
  a.stepBoundingRectangle = a.oldBoundingRectangle;
  b.stepBoundingRectangle = b.oldBoundingRectangle;
  const std::int32_t n = PairSteps(std::max(a.interpolationSteps, b.interpolationSteps));
  if (n == 0) return;
  const float f = 1.0f / static_cast<float>(n);
  for (std::int32_t step = 1; step <= n; ++step) {
    const float fraction = static_cast<float>(step) * f;
    a.stepPosition = a.PositionAt(Math::Vector2D(), fraction);
    b.stepPosition = b.PositionAt(Math::Vector2D(), fraction);
    HvxRect rectangleA, rectangleB, overlap;
    TransformRectangle(a.stepBoundingRectangle, rectangleA, a.stepDeltaPosition, a.stepDeltaOrientation);
    TransformRectangle(b.stepBoundingRectangle, rectangleB, b.stepDeltaPosition, b.stepDeltaOrientation);
    if (Intersect(rectangleA, rectangleB, overlap)) {
      BRECT_C& hitA = a.collisionResults.boundingRectangleHits.UnderConstruction();
      BRECT_C& hitB = b.collisionResults.boundingRectangleHits.UnderConstruction();
      hitA.rectangleIntersection = overlap;
      hitB.rectangleIntersection = overlap;
      hitA.id = IdOf(b, layerIndex);
      hitB.id = IdOf(a, layerIndex);
      hitA.contactPosition = a.stepPosition;
      hitB.contactPosition = b.stepPosition;
      hitA.contactOrientation = a.oldOrientation + a.deltaOrientation * fraction;
      hitB.contactOrientation = b.oldOrientation + b.deltaOrientation * fraction;
      hitA.owner = b.owner;
      hitB.owner = a.owner;
      a.collisionResults.CommitBoundingRectangleHit();
      b.collisionResults.CommitBoundingRectangleHit();
      return;
    }
    a.stepBoundingRectangle = rectangleA;
    b.stepBoundingRectangle = rectangleB;
  }
}

}  // namespace Collision2D

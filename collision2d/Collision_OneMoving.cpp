// Pair tests of a sub-step in which only the first object moved: its shapes
// sweep against the other object's shapes at their old pose. Every entry the
// first object keeps at the end of a call is copied, mirrored, to the other.

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "collision2d/Internal_PairShapes.h"
#include "collision2d/Internal_SweepKernels.h"

namespace Collision2D {

using namespace Internal;

namespace {

// The resting object's side: it never finds contacts of its own.
struct RestingSide {
  float time = kNoContactTime;
  std::uint8_t hit = 0;
  ContactSide side;
  RestingSide(DynamicObject& b, ShapeKind own, ShapeKind other) : side(b, time, hit, own, other) {}
};

bool FinishOneMovingCall(ContactSide& moving, RestingSide& resting) {
  if (!moving.Hit()) return false;
  resting.side.TakeMirrorOf(moving);
  resting.side.CommitWritten();
  moving.CommitWritten();
  return true;
}

float StepsLeftAfter(const DynamicObject& a, float f, float k) {
  return (static_cast<float>(a.interpolationSteps) - k) * f;
}

}  // namespace

bool TestOneMovingSegmentsSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;
  const Math::Vector2D reference = a.PositionAt(Math::Vector2D(), t0);
  a.stepPosition = a.PositionAt(Math::Vector2D(), t1);
  const float remaining = (static_cast<float>(a.interpolationSteps) - k + 1.0f) * f;

  std::uint8_t hit = 0;
  ContactSide sideA(a, t, hit, ShapeKind::kSegment, ShapeKind::kSegment);
  RestingSide sideB(b, ShapeKind::kSegment, ShapeKind::kSegment);
  const std::size_t countA = SegmentCount(a);
  const std::size_t countB = SegmentCount(b);

  for (std::size_t i = 0; i < countA; ++i) {
    const Math::LineSegment2D& local = *a.localLineSegments[i];
    SweptSegment own{&a,       StartSegment(a, i, k, t0), SegmentAt(a, i, t1), {local.points[0], local.points[1]},
                     {},       reference,                 f,                   remaining};
    own.normal = FrontNormal(SegmentDirection(own.start));
    a.stepLineSegments[i] = own.end;
    const std::uint32_t idA = SegmentUserId(a, i);
    for (std::size_t j = 0; j < countB; ++j) {
      const std::uint32_t idB = SegmentUserId(b, j);
      bool tested = false;
      if (SweepSegmentAgainstSegment(own, MakeFixedSegment(b.oldLineSegments[j]), sideA.rest, tested,
                                     [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
    }
  }
  return FinishOneMovingCall(sideA, sideB);
}

bool TestOneMovingSegmentsCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t1 = f * k;
  a.stepPosition = a.PositionAt(Math::Vector2D(), t1);
  const float afterStep = StepsLeftAfter(a, f, k);

  std::uint8_t hit = 0;
  ContactSide sideA(a, t, hit, ShapeKind::kSegment, ShapeKind::kCircle);
  RestingSide sideB(b, ShapeKind::kCircle, ShapeKind::kSegment);
  const std::size_t segments = SegmentCount(a);
  const std::size_t circles = CircleCount(b);

  for (std::size_t i = 0; i < segments; ++i) {
    const Math::LineSegment2D end = SegmentAt(a, i, t1);
    a.stepLineSegments[i] = end;
    const SegmentAtStepEnd own{&a, MakeFixedSegment(end), a.stepPosition, f, afterStep, true};
    const std::uint32_t idA = SegmentUserId(a, i);
    for (std::size_t j = 0; j < circles; ++j) {
      const std::uint32_t idB = CircleUserId(b, j);
      bool tested = false;
      if (SweepSegmentAgainstCircle(own, b.oldCircles[j], sideA.rest, tested,
                                    [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
    }
  }
  return FinishOneMovingCall(sideA, sideB);
}

bool TestOneMovingCirclesSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;

  std::uint8_t hit = 0;
  ContactSide sideA(a, t, hit, ShapeKind::kCircle, ShapeKind::kSegment);
  RestingSide sideB(b, ShapeKind::kSegment, ShapeKind::kCircle);
  const std::size_t circles = CircleCount(a);
  const std::size_t segments = SegmentCount(b);

  for (std::size_t i = 0; i < circles; ++i) {
    const Math::Circle2D start = StartCircle(a, i, k, t0);
    const Math::Vector2D end = CentreAt(a, i, t1);
    a.stepCircles[i].center = end;
    // The reference point at t1 was stored by the segment tests of the sub-step.
    const SweptCircle own{&a, start.center, end, CentreAt(a, i, 1.0f), start.radius, a.stepPosition, f};
    const std::uint32_t idA = CircleUserId(a, i);
    for (std::size_t j = 0; j < segments; ++j) {
      const std::uint32_t idB = SegmentUserId(b, j);
      bool tested = false;
      if (SweepCircleAgainstSegment(own, MakeFixedSegment(b.oldLineSegments[j]), sideA.rest, tested,
                                    [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
    }
  }
  return FinishOneMovingCall(sideA, sideB);
}

bool TestOneMovingCirclesCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;

  std::uint8_t hit = 0;
  ContactSide sideA(a, t, hit, ShapeKind::kCircle, ShapeKind::kCircle);
  RestingSide sideB(b, ShapeKind::kCircle, ShapeKind::kCircle);
  const std::size_t countA = CircleCount(a);
  const std::size_t countB = CircleCount(b);

  for (std::size_t i = 0; i < countA; ++i) {
    const Math::Circle2D start = StartCircle(a, i, k, t0);
    const Math::Vector2D end = CentreAt(a, i, t1);
    a.stepCircles[i].center = end;
    const Math::Vector2D frameEnd = CentreAt(a, i, 1.0f);
    const std::uint32_t idA = CircleUserId(a, i);
    for (std::size_t j = 0; j < countB; ++j) {
      const Math::Circle2D& other = b.oldCircles[j];
      const std::uint32_t idB = CircleUserId(b, j);
      const CircleSweep sweep{start.center, end, start.radius, other.center, other.radius, frameEnd,
                              a.oldCircles[i].center, false};
      bool tested = false;
      if (SweepCircleAgainstCircle(sweep, sideA.rest, tested, [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
    }
  }
  return FinishOneMovingCall(sideA, sideB);
}

}  // namespace Collision2D

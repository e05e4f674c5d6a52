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

// The loop of all four tests. place(i) puts a's shape i (of kind own) where
// the sub-step moves it, stores its step pose in a and gives what the kernel
// sweeps; sweep(moving, j, ...) runs the kernel against b's shape j (of kind
// other) at its old pose.
template <class Place, class Sweep>
bool SweepOneMoving(DynamicObject& a, DynamicObject& b, float& t, ShapeKind own, ShapeKind other, Place&& place,
                    Sweep&& sweep) {
  std::uint8_t hit = 0;
  ContactSide sideA(a, t, hit, own, other);
  RestingSide sideB(b, other, own);
  const std::size_t countA = ShapeCount(a, own);
  const std::size_t countB = ShapeCount(b, other);

  for (std::size_t i = 0; i < countA; ++i) {
    const auto moving = place(i);
    const std::uint32_t idA = ShapeUserId(a, own, i);
    for (std::size_t j = 0; j < countB; ++j) {
      const std::uint32_t idB = ShapeUserId(b, other, j);
      bool tested = false;
      if (sweep(moving, j, sideA.rest, tested, [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
    }
  }
  return FinishOneMovingCall(sideA, sideB);
}

// A circle's sweep over the sub-step, before the other shape is known.
struct MovingCircle {
  Math::Circle2D start;
  Math::Vector2D end;
  Math::Vector2D frameEnd;
  Math::Vector2D oldCentre;  // where the resting contacts measure from
};

// Places a's circle i for sub-step k (from t0 to t1) and stores its step
// centre in a.
MovingCircle PlaceCircle(DynamicObject& a, std::size_t i, float k, float t0, float t1) {
  const Math::Circle2D start = StartCircle(a, i, k, t0);
  const Math::Vector2D end = CentreAt(a, i, t1);
  a.stepCircles[i].center = end;
  return MovingCircle{start, end, CentreAt(a, i, 1.0f), a.oldCircles[i].center};
}

}  // namespace

bool TestOneMovingSegmentsSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;
  const Math::Vector2D reference = a.PositionAt(Math::Vector2D(), t0);
  a.stepPosition = a.PositionAt(Math::Vector2D(), t1);
  const float remaining = (static_cast<float>(a.interpolationSteps) - k + 1.0f) * f;

  return SweepOneMoving(
      a, b, t, ShapeKind::kSegment, ShapeKind::kSegment,
      [&](std::size_t i) {
        const Math::LineSegment2D& local = *a.localLineSegments[i];
        SweptSegment own{&a, StartSegment(a, i, k, t0), SegmentAt(a, i, t1), {local.points[0], local.points[1]},
                         {}, reference,                 f,                   remaining};
        own.normal = FrontNormal(SegmentDirection(own.start));
        a.stepLineSegments[i] = own.end;
        return own;
      },
      [&](const SweptSegment& own, std::size_t j, float& rest, bool& tested, auto&& offer) {
        return SweepSegmentAgainstSegment(own, MakeFixedSegment(b.oldLineSegments[j]), rest, tested, offer);
      });
}

bool TestOneMovingSegmentsCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t1 = f * k;
  a.stepPosition = a.PositionAt(Math::Vector2D(), t1);
  const float afterStep = StepsLeftAfter(a, f, k);

  return SweepOneMoving(
      a, b, t, ShapeKind::kSegment, ShapeKind::kCircle,
      [&](std::size_t i) {
        const Math::LineSegment2D end = SegmentAt(a, i, t1);
        a.stepLineSegments[i] = end;
        return SegmentAtStepEnd{&a, MakeFixedSegment(end), a.stepPosition, f, afterStep, true};
      },
      [&](const SegmentAtStepEnd& own, std::size_t j, float& rest, bool& tested, auto&& offer) {
        return SweepSegmentAgainstCircle(own, b.oldCircles[j], rest, tested, offer);
      });
}

bool TestOneMovingCirclesSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;

  return SweepOneMoving(
      a, b, t, ShapeKind::kCircle, ShapeKind::kSegment,
      [&](std::size_t i) {
        const MovingCircle own = PlaceCircle(a, i, k, t0, t1);
        // The reference point at t1 was stored by the segment tests of the sub-step.
        return SweptCircle{&a, own.start.center, own.end, own.frameEnd, own.start.radius, a.stepPosition, f};
      },
      [&](const SweptCircle& own, std::size_t j, float& rest, bool& tested, auto&& offer) {
        return SweepCircleAgainstSegment(own, MakeFixedSegment(b.oldLineSegments[j]), rest, tested, offer);
      });
}

bool TestOneMovingCirclesCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& t) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;

  return SweepOneMoving(
      a, b, t, ShapeKind::kCircle, ShapeKind::kCircle,
      [&](std::size_t i) { return PlaceCircle(a, i, k, t0, t1); },
      [&](const MovingCircle& own, std::size_t j, float& rest, bool& tested, auto&& offer) {
        const Math::Circle2D& other = b.oldCircles[j];
        const CircleSweep sweep{own.start.center, own.end, own.start.radius, other.center, other.radius,
                                own.frameEnd,     own.oldCentre, false};
        return SweepCircleAgainstCircle(sweep, rest, tested, offer);
      });
}

}  // namespace Collision2D

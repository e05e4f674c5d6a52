// Pair tests of a sub-step in which both objects moved and at least one of
// the two shapes is a segment. Each shape pair is looked at from the first
// object (its shape moving, the other's held) and, while the first object
// has found nothing in this call, from the second.

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "collision2d/Internal_PairShapes.h"
#include "collision2d/Internal_SweepKernels.h"

namespace Collision2D {

using namespace Internal;

// Each segment pair gets up to two sweeps: a's segment travels from its start to its end pose
// against b's start pose, then b's travels against a's end pose. Taken in that order, the sweeps
// let a move first and b follow.
void TestMovingSegmentsSegments(DynamicObject& a, DynamicObject& b, float f, float k, float& tA, float& tB,
                                const std::int32_t& n, std::uint8_t& hitA, std::uint8_t& hitB) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;
  // Share of the frame from the start of this sub-step to the frame's end, this sub-step included.
  // With n = 4, f = 0.25 and k = 2 it is (4 - 2 + 1) * 0.25 = 0.75, while t0 is 0.25 and t1 is
  // 0.5.
  const float remaining = (static_cast<float>(n) - k + 1.0f) * f;
  a.stepPosition = a.PositionAt(Math::Vector2D(), t1);
  b.stepPosition = b.PositionAt(Math::Vector2D(), t1);
  const Math::Vector2D referenceA = a.PositionAt(Math::Vector2D(), t0);
  const Math::Vector2D referenceB = b.PositionAt(Math::Vector2D(), t0);

  ContactSide sideA(a, tA, hitA, ShapeKind::kSegment, ShapeKind::kSegment);
  ContactSide sideB(b, tB, hitB, ShapeKind::kSegment, ShapeKind::kSegment);
  const std::size_t countA = SegmentCount(a);
  const std::size_t countB = SegmentCount(b);

  for (std::size_t i = 0; i < countA; ++i) {
    const Math::LineSegment2D& localA = *a.localLineSegments[i];
    SweptSegment ownA{&a,
                      StartSegment(a, i, k, t0),
                      SegmentAt(a, i, t1),
                      {localA.points[0], localA.points[1]},
                      {},
                      referenceA,
                      f,
                      remaining};
    // Taken from the start pose, so a segment that turns during the sub-step is swept with the
    // normal it had on entry.
    ownA.normal = FrontNormal(SegmentDirection(ownA.start));
    a.stepLineSegments[i] = ownA.end;
    // Built once per segment of a, since it is the same for every segment of b.
    const FixedSegment targetForB = MakeFixedSegment(ownA.end);
    const std::uint32_t idA = SegmentUserId(a, i);

    for (std::size_t j = 0; j < countB; ++j) {
      const Math::LineSegment2D& localB = *b.localLineSegments[j];
      SweptSegment ownB{&b,
                        StartSegment(b, j, k, t0),
                        SegmentAt(b, j, t1),
                        {localB.points[0], localB.points[1]},
                        {},
                        referenceB,
                        f,
                        remaining};
      ownB.normal = FrontNormal(SegmentDirection(ownB.start));
      // Stored ahead of the continue below, so b's step pose is written even when a has already
      // hit.
      b.stepLineSegments[j] = ownB.end;
      const std::uint32_t idB = SegmentUserId(b, j);

      const FixedSegment targetForA = MakeFixedSegment(ownB.start);
      if (SweepSegmentAgainstSegment(ownA, targetForA, sideA.rest, sideA.tested,
                                     [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
      // Skips only b's sweep. The loop itself goes on, because a later segment of b may touch a
      // earlier in the sub-step.
      if (sideA.Hit()) continue;
      if (SweepSegmentAgainstSegment(ownB, targetForB, sideB.rest, sideB.tested,
                                     [&](const Contact& c) { sideB.Offer(c, idA, idB); })) {
        sideB.SetHit();
      }
    }
  }
  FinishMovingCall(sideA, sideB);
}

// a's segments enter both sweeps at their end pose only. The circle is held at its start for a's
// sweep and travels its path for b's.
void TestMovingSegmentsCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& tA, float& tB,
                               const std::int32_t& n, std::uint8_t& hitA, std::uint8_t& hitB) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;
  // Leaves the current sub-step out, unlike the remaining share in the segment test: n = 4, f =
  // 0.25 and k = 2 give 0.5 here.
  const float afterStep = (static_cast<float>(n) - k) * f;
  a.stepPosition = a.PositionAt(Math::Vector2D(), t1);
  b.stepPosition = b.PositionAt(Math::Vector2D(), t1);

  ContactSide sideA(a, tA, hitA, ShapeKind::kSegment, ShapeKind::kCircle);
  // Each side names its own shape kind first and the other's second, hence the reversed order for
  // b.
  ContactSide sideB(b, tB, hitB, ShapeKind::kCircle, ShapeKind::kSegment);
  const std::size_t segments = SegmentCount(a);
  const std::size_t circles = CircleCount(b);

  for (std::size_t i = 0; i < segments; ++i) {
    const Math::LineSegment2D end = SegmentAt(a, i, t1);
    a.stepLineSegments[i] = end;
    const SegmentAtStepEnd ownA{&a, MakeFixedSegment(end), a.stepPosition, f, afterStep, false};
    const std::uint32_t idA = SegmentUserId(a, i);

    for (std::size_t j = 0; j < circles; ++j) {
      const float radius = b.localCircles[j]->radius;
      // k holds a whole number, so the exact comparison is reliable. In the first sub-step t0 is 0
      // and the stored old centre is used directly instead of being computed.
      const Math::Vector2D start = k == 1.0f ? b.oldCircles[j].center : CentreAt(b, j, t0);
      const Math::Vector2D stepEnd = CentreAt(b, j, t1);
      b.stepCircles[j].center = stepEnd;
      const std::uint32_t idB = CircleUserId(b, j);

      if (SweepSegmentAgainstCircle(ownA, Math::Circle2D(start, radius), sideA.rest, sideA.tested,
                                    [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
      if (sideA.Hit()) continue;
      // The third centre is the circle's place at the end of the whole frame, not of this
      // sub-step.
      const SweptCircle ownB{&b, start, stepEnd, CentreAt(b, j, 1.0f), radius, b.stepPosition, f};
      if (SweepCircleAgainstSegment(ownB, ownA.segment, sideB.rest, sideB.tested,
                                    [&](const Contact& c) { sideB.Offer(c, idA, idB); })) {
        sideB.SetHit();
      }
    }
  }
  FinishMovingCall(sideA, sideB);
}

}  // namespace Collision2D

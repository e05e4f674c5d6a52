// Circles against circles in a sub-step in which both objects moved: the
// first object's circle sweeps against the other's at the start of the
// sub-step, then (while the first has found nothing in this call) the
// second's sweeps against the first's at the end of the sub-step.

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "collision2d/Internal_PairShapes.h"
#include "collision2d/Internal_SweepKernels.h"

namespace Collision2D {

using namespace Internal;

void TestMovingCirclesCircles(DynamicObject& a, DynamicObject& b, float f, float k, float& tA, float& tB,
                              std::uint8_t& hitA, std::uint8_t& hitB) {
  const float t0 = f * (k - 1.0f);
  const float t1 = f * k;
  ContactSide sideA(a, tA, hitA, ShapeKind::kCircle, ShapeKind::kCircle);
  ContactSide sideB(b, tB, hitB, ShapeKind::kCircle, ShapeKind::kCircle);
  const std::size_t countA = CircleCount(a);
  const std::size_t countB = CircleCount(b);

  for (std::size_t i = 0; i < countA; ++i) {
    const float radiusA = a.localCircles[i]->radius;
    const Math::Vector2D startA = k == 1.0f ? a.oldCircles[i].center : CentreAt(a, i, t0);
    const Math::Vector2D endA = CentreAt(a, i, t1);
    a.stepCircles[i].center = endA;
    const std::uint32_t idA = CircleUserId(a, i);

    for (std::size_t j = 0; j < countB; ++j) {
      const float radiusB = b.localCircles[j]->radius;
      const Math::Vector2D startB = k == 1.0f ? b.oldCircles[j].center : CentreAt(b, j, t0);
      const Math::Vector2D endB = CentreAt(b, j, t1);
      b.stepCircles[j].center = endB;
      const std::uint32_t idB = CircleUserId(b, j);

      const CircleSweep sweepA{startA, endA, radiusA, startB, radiusB, CentreAt(a, i, t0), a.oldCircles[i].center,
                               true};
      if (SweepCircleAgainstCircle(sweepA, sideA.rest, sideA.tested,
                                   [&](const Contact& c) { sideA.Offer(c, idB, idA); })) {
        sideA.SetHit();
      }
      if (sideA.Hit()) continue;
      // The held circle keeps the radius of its sub-step entry.
      const CircleSweep sweepB{startB, endB, radiusB, endA, a.stepCircles[i].radius, CentreAt(b, j, t1),
                               b.oldCircles[j].center, true};
      if (SweepCircleAgainstCircle(sweepB, sideB.rest, sideB.tested,
                                   [&](const Contact& c) { sideB.Offer(c, idA, idB); })) {
        sideB.SetHit();
      }
    }
  }
  FinishMovingCall(sideA, sideB);
}

}  // namespace Collision2D

// A dynamic object against one static circle or segment. All contact points
// of the object's shapes with the primitive gather in one record (at most
// four points; further points overwrite the last slots). A moved object runs
// its own sub-steps, using the same sweep kernels as the pair tests with the
// primitive in place of a resting object's shape; an idle object is
// classified at its old pose.

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_NarrowPhase.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "collision2d/Internal_PairShapes.h"
#include "collision2d/Internal_SweepKernels.h"

namespace Collision2D {

using namespace Internal;

namespace {

std::uint32_t& OwnShapeSlot(ShapeHitRecord& record, ShapeKind ownShape, int slot) {
  return ownShape == ShapeKind::kSegment ? record.myLineSegmentUserId[slot] : record.myCircleUserId[slot];
}

// Puts n points (1 or 2) into the last slots after raising the count.
void AddPoints(ShapeHitRecord& record, int count, int n, const Math::Vector2D points[2],
               const Math::Vector2D normals[2], ShapeKind ownShape, std::uint32_t ownShapeId) {
  record.numberOfIntersectedPoints = count;
  for (int i = 0; i < n; ++i) {
    // The new points take the top n slots below count, so count must be at least n or the slot
    // turns negative. With three points present and n = 2 the count is held at 4: slots 2 and 3
    // are written and the old slot 2 is lost.
    const int slot = count - n + i;
    record.contactPoint[slot] = points[i];
    record.normal[slot] = normals[i];
    OwnShapeSlot(record, ownShape, slot) = ownShapeId;
  }
}

int RaisedCount(const ShapeHitRecord& record, int n) {
  const int count = ClampedPointCount(record.numberOfIntersectedPoints) + n;
  return count > ShapeHitRecord::kMaxPoints ? ShapeHitRecord::kMaxPoints : count;
}

// The earliest-contact rule of a moved object against a static: the
// record's points all belong to the earliest contact time seen (sliding
// contacts at 1.0 join whatever time stands).
class StaticRecordWriter {
public:
  StaticRecordWriter(ShapeHitRecord& record, float thickness) : rest(thickness), record_(record) {}

  // Times are relative to the current sub-step. An earlier contact restarts the count and so
  // replaces the points gathered so far, an equal one joins them, a later one is dropped. One
  // point at 0.6 followed by one at 0.4 leaves count 1 and time 0.4; a sliding contact with two
  // points then raises the count to 3 and the time stays 0.4.
  void Add(const Contact& c, ShapeKind ownShape, std::uint32_t ownShapeId) {
    hit = true;
    int count = 0;
    if (c.timing == ContactTiming::kSliding) {
      if (time <= 1.0f) {
        count = RaisedCount(record_, c.count);
      } else {
        // No contact up to 1.0 stands yet, so the sliding one sets the time to the end of the
        // sub-step. A contact before 1.0 that arrives afterwards still replaces it.
        time = 1.0f;
        count = c.count;
      }
    } else if (c.time > time) {
      return;
    } else if (c.time == time) {
      count = RaisedCount(record_, c.count);
    } else if (c.time < time) {
      // Slots at or above the new count keep their old values, so numberOfIntersectedPoints alone
      // tells which ones are valid.
      time = c.time;
      count = c.count;
    } else {
      return;
    }
    AddPoints(record_, count, c.count, c.point, c.normal, ownShape, ownShapeId);
    // Belongs to the contact accepted last, even when that one joined others; it is neither a sum
    // nor a maximum.
    record_.penetrationDistance = NotNegative(c.penetration);
  }

  float time = kNoContactTime;
  bool hit = false;
  float rest;

private:
  ShapeHitRecord& record_;
};

template <class Primitive>
void FillStaticRecord(ShapeHitRecord& record, const Primitive& primitive, std::uint32_t base,
                      const std::uint8_t* layerIndex, const Math::Vector2D& position, float orientation) {
  // The serial number is offset by the base the caller passes for its kind of primitive, and a
  // null layerIndex counts as layer 0. Points and penetration are left alone, since the tests have
  // already written them.
  record.id = MakeCollisionId(base + primitive.id, layerIndex ? *layerIndex : 0, primitive.zCollision);
  record.contactPosition = position;
  record.contactOrientation = orientation;
  record.userId = primitive.userId;
  record.owner = primitive.owner;
}

// The sub-step loop shared by both moving tests; sweep(k, t0, t1) runs the
// object's shapes against the primitive for one sub-step.
template <class Sweep>
bool RunSubSteps(DynamicObject& object, StaticRecordWriter& writer, float& contactFraction, Sweep&& sweep) {
  std::int32_t n = object.interpolationSteps;
  // An object with fewer than one step is not swept at all and reports no hit.
  if (n < 1) return false;
  if (n > kHighestMaximumInterpolationValue) n = kHighestMaximumInterpolationValue;
  const float f = 1.0f / static_cast<float>(n);
  for (std::int32_t step = 1; step <= n; ++step) {
    const float k = static_cast<float>(step);
    // With 4 steps f is 0.25, and step 3 covers the move from 0.5 to 0.75.
    const float t0 = f * (k - 1.0f);
    const float t1 = f * k;
    // Must be set before the sweep, which passes stepPosition on to kernels as the object's place
    // at the end of the sub-step.
    object.stepPosition = object.PositionAt(Math::Vector2D(), t1);
    sweep(f, k, t0, t1, static_cast<float>(n));
    // Tested only after all shapes of the object have been swept, so they compete for the earliest
    // time within this step. Later steps cannot hold an earlier contact, and leaving here keeps
    // the writer's time tied to a single step.
    if (writer.hit) {
      // Turns the time inside the step into a fraction of the whole move: with 4 steps, a hit at
      // 0.5 of step 3 gives 0.25 * 0.5 + 0.25 * 2 = 0.625.
      contactFraction = f * writer.time + f * (k - 1.0f);
      if (contactFraction > 1.0f) contactFraction = 1.0f;
      return true;
    }
  }
  return false;
}

}  // namespace

// Sweeps the object's segments and circles against the fixed segment and commits at most one
// record for the pair. The record is written only when a contact arrives, and a contact leads to
// the commit, so a miss leaves the record under construction as it was.
void TestMovingStaticSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                             const std::uint8_t* layerIndex) {
  if (!segment.shape || !object.currentCollisionFrame) return;
  ShapeHitRecord& record = object.collisionResults.staticLineSegmentHits.UnderConstruction();
  StaticRecordWriter writer(record, object.collisionThickness);
  const FixedSegment target = MakeFixedSegment(*segment.shape);
  const std::size_t segments = SegmentCount(object);
  const std::size_t circles = CircleCount(object);
  float fraction = 0.0f;

  const bool found = RunSubSteps(object, writer, fraction, [&](float f, float k, float t0, float t1, float n) {
    const Math::Vector2D reference = object.PositionAt(Math::Vector2D(), t0);
    // Share of the move left from the start of this step, the step included: step 3 of 4 gives (4
    // - 3 + 1) * 0.25 = 0.5.
    const float remaining = (n - k + 1.0f) * f;
    for (std::size_t i = 0; i < segments; ++i) {
      const Math::LineSegment2D& local = *object.localLineSegments[i];
      SweptSegment own{&object,  StartSegment(object, i, k, t0), SegmentAt(object, i, t1),
                       {local.points[0], local.points[1]}, {}, reference, f, remaining};
      own.normal = FrontNormal(SegmentDirection(own.start));
      object.stepLineSegments[i] = own.end;
      const std::uint32_t id = SegmentUserId(object, i);
      bool tested = false;
      SweepSegmentAgainstSegment(own, target, writer.rest, tested,
                                 [&](const Contact& c) { writer.Add(c, ShapeKind::kSegment, id); });
    }
    for (std::size_t i = 0; i < circles; ++i) {
      const Math::Circle2D start = StartCircle(object, i, k, t0);
      const Math::Vector2D end = CentreAt(object, i, t1);
      // Only the centre is updated; the radius in stepCircles is left as it stands.
      object.stepCircles[i].center = end;
      const SweptCircle own{&object, start.center, end, CentreAt(object, i, 1.0f), start.radius,
                            object.stepPosition, f};
      const std::uint32_t id = CircleUserId(object, i);
      bool tested = false;
      SweepCircleAgainstSegment(own, target, writer.rest, tested,
                                [&](const Contact& c) { writer.Add(c, ShapeKind::kCircle, id); });
    }
  });
  if (!found) return;
  // Has to happen before the commit, while record is still the one under construction. The
  // orientation runs linearly with the fraction: 10 degrees with a delta of 40 and a fraction of
  // 0.625 gives 35.
  FillStaticRecord(record, segment, kStaticLineSegmentBase, layerIndex, object.PositionAt(Math::Vector2D(), fraction),
                   object.oldOrientation + object.deltaOrientation * fraction);
  object.collisionResults.CommitStaticLineSegmentHit();
}

void TestMovingStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                            const std::uint8_t* layerIndex) {
  if (!circle.shape || !object.currentCollisionFrame) return;
  ShapeHitRecord& record = object.collisionResults.staticCircleHits.UnderConstruction();
  StaticRecordWriter writer(record, object.collisionThickness);
  const Math::Circle2D target = *circle.shape;
  const std::size_t segments = SegmentCount(object);
  const std::size_t circles = CircleCount(object);
  float fraction = 0.0f;

  const bool found = RunSubSteps(object, writer, fraction, [&](float f, float k, float t0, float t1, float n) {
    // Share left after this step, the step not included: step 3 of 4 gives 0.25, where the test
    // against a segment would pass 0.5.
    const float afterStep = (n - k) * f;
    for (std::size_t i = 0; i < segments; ++i) {
      const Math::LineSegment2D end = SegmentAt(object, i, t1);
      object.stepLineSegments[i] = end;
      const SegmentAtStepEnd own{&object, MakeFixedSegment(end), object.stepPosition, f, afterStep, true};
      const std::uint32_t id = SegmentUserId(object, i);
      bool tested = false;
      SweepSegmentAgainstCircle(own, target, writer.rest, tested,
                                [&](const Contact& c) { writer.Add(c, ShapeKind::kSegment, id); });
    }
    for (std::size_t i = 0; i < circles; ++i) {
      const Math::Circle2D start = StartCircle(object, i, k, t0);
      const Math::Vector2D end = CentreAt(object, i, t1);
      object.stepCircles[i].center = end;
      // Besides the start and end of this step, the sweep gets the centre at the end of the whole
      // move and the one before it.
      const CircleSweep sweep{start.center, end, start.radius, target.center, target.radius,
                              CentreAt(object, i, 1.0f), object.oldCircles[i].center, false};
      const std::uint32_t id = CircleUserId(object, i);
      bool tested = false;
      SweepCircleAgainstCircle(sweep, writer.rest, tested,
                               [&](const Contact& c) { writer.Add(c, ShapeKind::kCircle, id); });
    }
  });
  if (!found) return;
  FillStaticRecord(record, circle, kStaticCircleBase, layerIndex, object.PositionAt(Math::Vector2D(), fraction),
                   object.oldOrientation + object.deltaOrientation * fraction);
  object.collisionResults.CommitStaticCircleHit();
}

// No contact time exists here, so touching shapes simply add up, segments first and then circles,
// until the four slots are full. The count is raised from what the record already holds, so a new
// record has to start at 0.
void TestIdleStaticSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                           const std::uint8_t* layerIndex) {
  if (!segment.shape || !object.currentCollisionFrame) return;
  ShapeHitRecord& record = object.collisionResults.staticLineSegmentHits.UnderConstruction();
  const Math::LineSegment2D& fixed = *segment.shape;
  const Math::Vector2D normal = FrontNormal(SegmentDirection(fixed));
  const Math::Vector2D normals[2] = {normal, normal};
  bool hit = false;
  auto add = [&](int n, const Math::Vector2D points[2], ShapeKind own, std::uint32_t id,
                 const Math::Vector2D* pointNormals) {
    AddPoints(record, RaisedCount(record, n), n, points, pointNormals, own, id);
    record.penetrationDistance = 0.0f;
    hit = true;
  };

  const std::size_t segments = SegmentCount(object);
  for (std::size_t i = 0; i < segments; ++i) {
    Math::Vector2D points[2];
    Math::LineSegment2D overlap;
    // A crossing yields one point in points[0], a coincident pair the two ends of overlap; other
    // codes add nothing.
    const Math::Classification code = object.oldLineSegments[i].ClassifyToLineSegment(fixed, points[0], overlap);
    if (code == Math::INTERSECTING) {
      add(1, points, ShapeKind::kSegment, SegmentUserId(object, i), normals);
    } else if (code == Math::COINCIDENT) {
      add(2, overlap.points, ShapeKind::kSegment, SegmentUserId(object, i), normals);
    }
  }
  const std::size_t circles = CircleCount(object);
  for (std::size_t i = 0; i < circles; ++i) {
    Math::Vector2D points[2];
    const Math::Classification code = object.oldCircles[i].ClassifyToLineSegment(fixed, points);
    // A tangent circle takes the fixed segment's own normal, while a cutting one gets a normal
    // worked out from its centre and the segment. Both points of a cut share it.
    const Math::Vector2D cut = code == Math::TANGENT ? normal : CutNormal(object.oldCircles[i].center, fixed);
    const Math::Vector2D cuts[2] = {cut, cut};
    if (code == Math::TANGENT || code == Math::ONE_INTERSECTION) {
      add(1, points, ShapeKind::kCircle, CircleUserId(object, i), cuts);
    } else if (code == Math::TWO_INTERSECTIONS) {
      add(2, points, ShapeKind::kCircle, CircleUserId(object, i), cuts);
    }
  }
  if (!hit) return;
  FillStaticRecord(record, segment, kStaticLineSegmentBase, layerIndex, object.oldPosition, object.oldOrientation);
  object.collisionResults.CommitStaticLineSegmentHit();
}

void TestIdleStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                          const std::uint8_t* layerIndex) {
  if (!circle.shape || !object.currentCollisionFrame) return;
  ShapeHitRecord& record = object.collisionResults.staticCircleHits.UnderConstruction();
  const Math::Circle2D& fixed = *circle.shape;
  bool hit = false;
  auto add = [&](int n, const Math::Vector2D points[2], const Math::Vector2D& normal, ShapeKind own,
                 std::uint32_t id) {
    // The normal depends on the object's own shape in this test, so it comes in with each call and
    // is doubled because AddPoints reads one normal per point.
    const Math::Vector2D normals[2] = {normal, normal};
    AddPoints(record, RaisedCount(record, n), n, points, normals, own, id);
    record.penetrationDistance = 0.0f;
    hit = true;
  };

  const std::size_t segments = SegmentCount(object);
  for (std::size_t i = 0; i < segments; ++i) {
    const Math::LineSegment2D& own = object.oldLineSegments[i];
    Math::Vector2D points[2];
    const Math::Classification code = own.ClassifyToCircle(fixed, points);
    const int n = code == Math::TWO_INTERSECTIONS ? 2
                  : (code == Math::TANGENT || code == Math::ONE_INTERSECTION) ? 1
                                                                               : 0;
    if (n == 0) continue;
    // A quarter turn clockwise of the own segment's direction.
    const Math::Vector2D d = SegmentDirection(own);
    // A direction of (1, 0) gives (0, -1). The side it points to follows from the own segment's
    // direction, not from where the circle lies.
    add(n, points, Math::Vector2D(d.y, -d.x), ShapeKind::kSegment, SegmentUserId(object, i));
  }
  const std::size_t circles = CircleCount(object);
  for (std::size_t i = 0; i < circles; ++i) {
    const Math::Circle2D& own = object.oldCircles[i];
    Math::Vector2D points[2];
    const Math::Classification code = own.ClassifyToCircle(fixed, points);
    // Inner and outer tangency both count as one point; codes not named here give 0 and skip the
    // shape.
    const int n = code == Math::TWO_INTERSECTIONS ? 2
                  : (code == Math::INTERNALLY_TANGENT || code == Math::EXTERNALLY_TANGENT) ? 1
                                                                                           : 0;
    if (n == 0) continue;
    // The normal runs from the fixed centre towards the own one, for an inner touch as well as an
    // outer one.
    add(n, points, Unit(own.center - fixed.center), ShapeKind::kCircle, CircleUserId(object, i));
  }
  if (!hit) return;
  FillStaticRecord(record, circle, kStaticCircleBase, layerIndex, object.oldPosition, object.oldOrientation);
  object.collisionResults.CommitStaticCircleHit();
}

}  // namespace Collision2D

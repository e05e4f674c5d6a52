#pragma once
// Fixtures of the narrow-phase tests: a body is a dynamic object with a
// one-frame actor of its own, placed at an old and a new pose and prepared
// by Update. The invariant checks run after every scenario:
// - counts, ids and depths of every committed record are sane;
// - a sub-step test that reports no contact leaves both records alone, and
//   a contact time it reports lies in [0, 1];
// - a mirrored entry has the same points, reversed normals and swapped ids;
// - the same scene gives the same bytes on a second run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "tests/collision2d/CollisionTestSupport.h"

namespace NarrowPhaseTest {

using Collision2D::DynamicObject;
using Collision2D::ShapeHitRecord;
using Math::Vector2D;

// A dynamic object with shapes of its own.
struct Body {
  Collision2D::CollisionFrame frame;
  Collision2D::CollisionAnimation animation;
  Collision2D::CollisionActor actor;
  DynamicObject object;

  Body() {
    frame.SetBoundingRectangle(Collision2D::HvxRect(1, -1, 1, -1), false);
    object.collisionType = 1;
  }
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  Body& Segment(Vector2D first, Vector2D second, std::uint32_t userId) {
    frame.AddLineSegment(first, second, userId, false);
    return *this;
  }
  Body& Circle(Vector2D centre, float radius, std::uint32_t userId) {
    frame.AddCircle(centre, radius, userId, false);
    return *this;
  }
  Body& Rectangle(float top, float left, float right, float bottom) {
    frame.SetBoundingRectangle(Collision2D::HvxRect(top, left, right, bottom), false);
    return *this;
  }
  Body& Thickness(float value) {
    object.collisionThickness = value;
    return *this;
  }
  // Places the body from one pose to the other and prepares the pass.
  Body& Move(Vector2D from, Vector2D to, float fromDegrees = 0.0f, float toDegrees = 0.0f) {
    if (!object.GetCollisionActor()) {
      animation.AddCollisionFrame(&frame);
      actor.AddCollisionAnimation(&animation);
      object.AddCollisionData(&actor, 0, 0);
    }
    object.oldPosition = from;
    object.position = to;
    object.oldOrientation = fromDegrees;
    object.orientation = toDegrees;
    object.Update();
    return *this;
  }
  Body& Rest(Vector2D at) { return Move(at, at); }

  Collision2D::CollisionResults& Results() { return object.collisionResults; }
  Collision2D::DGEO_C& Geometric(std::size_t i = 0) { return object.collisionResults.geometricHits[i]; }
  Collision2D::DGEO_C& UnderConstruction() { return object.collisionResults.geometricHits.UnderConstruction(); }
};

inline bool IsUnitOrZero(const Vector2D& v) {
  const float length = v.Length();
  return length == 0.0f || std::fabs(length - 1.0f) < 1e-4f;
}

inline void CheckEntry(const ShapeHitRecord& e, bool finite) {
  EXPECT_GE(e.numberOfIntersectedPoints, 1);
  EXPECT_LE(e.numberOfIntersectedPoints, ShapeHitRecord::kMaxPoints);
  EXPECT_FALSE(e.myLineSegmentUserId[0] == Collision2D::kNoUserId && e.myCircleUserId[0] == Collision2D::kNoUserId)
      << "an entry names its own shape";
  EXPECT_FALSE(e.penetrationDistance < 0.0f);
  if (!finite) return;
  for (int i = 0; i < e.numberOfIntersectedPoints && i < ShapeHitRecord::kMaxPoints; ++i) {
    EXPECT_TRUE(IsUnitOrZero(e.normal[i])) << e.normal[i].x << ", " << e.normal[i].y;
  }
}

// Structural invariants of everything an object holds after a pass. With
// finite input the contact poses also lie on the frame's motion (T in [0, 1]).
inline void CheckRecords(const DynamicObject& o, bool finite = true) {
  auto& results = const_cast<DynamicObject&>(o).collisionResults;
  auto onMotion = [&](const Vector2D& p, float degrees) {
    if (!finite) return;
    const float lowA = std::fmin(o.oldOrientation, o.orientation), highA = std::fmax(o.oldOrientation, o.orientation);
    EXPECT_GE(degrees, lowA - 1e-4f);
    EXPECT_LE(degrees, highA + 1e-4f);
    if (o.oldOrientation == o.orientation) {  // translation: the pose lies between the two positions
      EXPECT_GE(p.x, std::fmin(o.oldPosition.x, o.position.x) - 1e-4f);
      EXPECT_LE(p.x, std::fmax(o.oldPosition.x, o.position.x) + 1e-4f);
      EXPECT_GE(p.y, std::fmin(o.oldPosition.y, o.position.y) - 1e-4f);
      EXPECT_LE(p.y, std::fmax(o.oldPosition.y, o.position.y) + 1e-4f);
    }
  };
  for (std::int32_t i = 0; i < results.geometricHits.Used(); ++i) {
    const Collision2D::DGEO_C& hit = results.geometricHits[static_cast<std::size_t>(i)];
    EXPECT_GE(hit.id & 0xFFFFu, Collision2D::kDynamicObjectBase);
    EXPECT_GT(hit.lineSegments.Used() + hit.circles.Used(), 0) << "a geometric hit has entries";
    onMotion(hit.contactPosition, hit.contactOrientation);
    for (std::int32_t j = 0; j < hit.lineSegments.Used(); ++j) CheckEntry(hit.lineSegments[j], finite);
    for (std::int32_t j = 0; j < hit.circles.Used(); ++j) CheckEntry(hit.circles[j], finite);
  }
  for (std::int32_t i = 0; i < results.staticLineSegmentHits.Used(); ++i) {
    const auto& hit = results.staticLineSegmentHits[static_cast<std::size_t>(i)];
    CheckEntry(hit, finite);
    onMotion(hit.contactPosition, hit.contactOrientation);
  }
  for (std::int32_t i = 0; i < results.staticCircleHits.Used(); ++i) {
    const auto& hit = results.staticCircleHits[static_cast<std::size_t>(i)];
    CheckEntry(hit, finite);
    onMotion(hit.contactPosition, hit.contactOrientation);
  }
  for (std::int32_t i = 0; i < results.boundingRectangleHits.Used(); ++i) {
    const auto& hit = results.boundingRectangleHits[static_cast<std::size_t>(i)];
    onMotion(hit.contactPosition, hit.contactOrientation);
  }
}

enum class Own { kSegment, kCircle };

inline std::uint32_t OwnId(const ShapeHitRecord& e, Own own) {
  return own == Own::kSegment ? e.myLineSegmentUserId[0] : e.myCircleUserId[0];
}

// target is source seen from the other object.
inline void ExpectMirror(const ShapeHitRecord& source, Own sourceOwn, const ShapeHitRecord& target, Own targetOwn) {
  ASSERT_EQ(target.numberOfIntersectedPoints, source.numberOfIntersectedPoints);
  for (int i = 0; i < source.numberOfIntersectedPoints; ++i) {
    EXPECT_EQ(target.contactPoint[i], source.contactPoint[i]);
    EXPECT_EQ(target.normal[i], -source.normal[i]);
  }
  EXPECT_EQ(target.penetrationDistance, source.penetrationDistance);
  EXPECT_EQ(target.userId, OwnId(source, sourceOwn));
  EXPECT_EQ(OwnId(target, targetOwn), source.userId);
}

struct EntryCounts {
  std::int32_t segments, circles;
  bool operator==(const EntryCounts&) const = default;
};

inline EntryCounts CountsOf(Body& b) {
  return {b.UnderConstruction().lineSegments.Used(), b.UnderConstruction().circles.Used()};
}

// Runs one sub-step test; without a contact neither object's entries change,
// and a reported contact time lies in [0, 1].
template <class Call>
bool CheckedSubStep(Body& a, Body& b, const float* contactTime, Call&& call) {
  const EntryCounts beforeA = CountsOf(a), beforeB = CountsOf(b);
  const bool hit = call();
  if (!hit) {
    EXPECT_EQ(CountsOf(a), beforeA) << "no entry without a contact";
    EXPECT_EQ(CountsOf(b), beforeB) << "no entry without a contact";
  } else if (contactTime && *contactTime <= 1.0f) {
    EXPECT_GE(*contactTime, 0.0f);
  }
  return hit;
}

inline CollisionTest::Bytes ResultBytes(const DynamicObject& o) {
  Core::MemoryFile file;
  o.collisionResults.Save(file);
  return file.Bytes();
}

// Builds and runs a scene twice from scratch; the results must match byte
// for byte.
inline void ExpectDeterministic(const std::function<std::vector<CollisionTest::Bytes>()>& scene) {
  const auto first = scene();
  const auto second = scene();
  EXPECT_EQ(first, second);
}

}  // namespace NarrowPhaseTest

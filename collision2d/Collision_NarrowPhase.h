#pragma once
// Narrow phase of a collision layer's pass: the entry points the layer calls
// once the broad phase has filled each dynamic object's candidates, and once
// per qualifying static primitive afterwards.
//
// Every entry point is called on the object named first (the candidate
// list's owner, or the object tested against a static). Results go only into
// the objects' CollisionResults: a pair of dynamic objects gains at most one
// record in each object per call, a static primitive at most one record in
// the tested object. Nothing is allocated unless a record array has to grow.

#include <cstdint>

namespace Collision2D {

class DynamicObject;
class StaticCollisionCircle;
class StaticCollisionLineSegment;

// Both objects must have a current collision frame (DynamicObject::Update
// found one). Shape contacts become one DGEO_C in each object; the first
// sub-step with a contact decides. Called when both objects use shapes
// (collisionType 1).
void TestGeometricPair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex);

// Bounding rectangles swept sub-step by sub-step; the first overlap of at
// least one whole unit becomes one BRECT_C in each object. Called when either
// object uses rectangles only (collisionType 0).
void TestRectanglePair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex);

// A moved object against one static primitive: its own sub-step loop, at most
// one staticLineSegmentHits / staticCircleHits record, committed at the end
// of the first sub-step with a contact. A null layer index counts as layer 0.
void TestMovingStaticSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                             const std::uint8_t* layerIndex);
void TestMovingStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                            const std::uint8_t* layerIndex);

// An object that did not move (tested only with updateOnIdle set) against one
// static primitive, at its old pose: at most one record, points of all its
// touching shapes gathered in it (at most four, the last slots overwritten).
void TestIdleStaticSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                           const std::uint8_t* layerIndex);
void TestIdleStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                          const std::uint8_t* layerIndex);

}  // namespace Collision2D

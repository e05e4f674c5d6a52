#pragma once
// Where a dynamic object's shapes are during one sub-step. Only the current
// frame's entries are valid, and the lists a test walks may be shorter than
// the frame when the object was never prepared: the counts take the
// shortest, so a test never reads past a list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Internal_ContactProtocol.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

namespace Collision2D::Internal {

// Local shapes are set for every frame entry by DynamicObject::Update; an
// object never prepared has none, and the count stops there.
template <class Local>
std::size_t UsableCount(std::size_t count, const std::vector<const Local*>& local) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!local[i]) return i;
  }
  return count;
}

inline std::size_t SegmentCount(const DynamicObject& o) {
  if (!o.currentCollisionFrame) return 0;
  return UsableCount(std::min({o.currentCollisionFrame->lineSegments.size(), o.localLineSegments.size(),
                               o.oldLineSegments.size(), o.stepLineSegments.size()}),
                     o.localLineSegments);
}

inline std::size_t CircleCount(const DynamicObject& o) {
  if (!o.currentCollisionFrame) return 0;
  return UsableCount(std::min({o.currentCollisionFrame->circles.size(), o.localCircles.size(), o.oldCircles.size(),
                               o.stepCircles.size()}),
                     o.localCircles);
}

inline std::uint32_t SegmentUserId(const DynamicObject& o, std::size_t i) {
  const auto& shape = o.currentCollisionFrame->lineSegments[i];
  return shape ? shape->userId : 0u;
}

inline std::uint32_t CircleUserId(const DynamicObject& o, std::size_t i) {
  const auto& shape = o.currentCollisionFrame->circles[i];
  return shape ? shape->userId : 0u;
}

// The two above by shape kind, for loops that serve both kinds.
inline std::size_t ShapeCount(const DynamicObject& o, ShapeKind kind) {
  return kind == ShapeKind::kSegment ? SegmentCount(o) : CircleCount(o);
}

inline std::uint32_t ShapeUserId(const DynamicObject& o, ShapeKind kind, std::size_t i) {
  return kind == ShapeKind::kSegment ? SegmentUserId(o, i) : CircleUserId(o, i);
}

// The segment placed at frame fraction t.
inline Math::LineSegment2D SegmentAt(const DynamicObject& o, std::size_t i, float t) {
  const Math::LineSegment2D& local = *o.localLineSegments[i];
  return Math::LineSegment2D(o.PositionAt(local.points[0], t), o.PositionAt(local.points[1], t));
}

// At the start of sub-step k: the prepared old segment in the first one.
inline Math::LineSegment2D StartSegment(const DynamicObject& o, std::size_t i, float k, float t0) {
  return k == 1.0f ? o.oldLineSegments[i] : SegmentAt(o, i, t0);
}

inline Math::Vector2D CentreAt(const DynamicObject& o, std::size_t i, float t) {
  return o.PositionAt(o.localCircles[i]->center, t);
}

inline Math::Circle2D StartCircle(const DynamicObject& o, std::size_t i, float k, float t0) {
  if (k == 1.0f) return o.oldCircles[i];
  return Math::Circle2D(CentreAt(o, i, t0), o.localCircles[i]->radius);
}

}  // namespace Collision2D::Internal

/*
 * Overloads of one write and one read function, picked by shape type, let template code stream
 * circles, segments and bare points alike, and a size lookup by the same type gives the bytes each
 * takes. Each reader must take fields in the order its writer put them.
 */
#pragma once
// Stream forms of the maths shapes inside collision records: a circle is
// its centre then its radius, a segment its first point then its second.

#include "collision2d/Internal_Stream.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"

namespace Collision2D {

// Four bytes per float: 8 for the centre plus 4 for the radius; a change to the fields written
// below must change these sizes too.
inline constexpr std::uint32_t kCircleStreamSize = 12;
inline constexpr std::uint32_t kSegmentStreamSize = 16;
inline constexpr std::uint32_t kPointStreamSize = 8;

inline void WriteShape(Core::File& file, const Math::Circle2D& circle) {
  Math::WriteVector2D(file, circle.center);
  Core::WriteF32(file, circle.radius);
}

// Returns no status, so a caller has to ask the file itself whether the read failed.
inline void ReadShape(Core::File& file, Math::Circle2D& circle) {
  circle.center = Math::ReadVector2D(file);
  circle.radius = Core::ReadF32(file);
}

inline void WriteShape(Core::File& file, const Math::LineSegment2D& segment) {
  Math::WriteVector2D(file, segment.points[0]);
  Math::WriteVector2D(file, segment.points[1]);
}

inline void ReadShape(Core::File& file, Math::LineSegment2D& segment) {
  segment.points[0] = Math::ReadVector2D(file);
  segment.points[1] = Math::ReadVector2D(file);
}

inline void WriteShape(Core::File& file, const Math::Vector2D& point) { Math::WriteVector2D(file, point); }
inline void ReadShape(Core::File& file, Math::Vector2D& point) { point = Math::ReadVector2D(file); }

// Declared without a body, so a shape type lacking a specialisation has no size to fall back on.
template <class Shape>
constexpr std::uint32_t ShapeStreamSize();
template <>
constexpr std::uint32_t ShapeStreamSize<Math::Circle2D>() { return kCircleStreamSize; }
template <>
constexpr std::uint32_t ShapeStreamSize<Math::LineSegment2D>() { return kSegmentStreamSize; }
template <>
constexpr std::uint32_t ShapeStreamSize<Math::Vector2D>() { return kPointStreamSize; }

}  // namespace Collision2D

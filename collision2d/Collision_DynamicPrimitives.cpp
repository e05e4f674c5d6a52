/*
 * Streams the four flip variants of segments, circles and hot spots, followed by a user id for the
 * first two. Loads read into temporaries and copy them over only once the stream is known to have
 * held everything.
 */
#include "collision2d/Collision_DynamicPrimitives.h"

#include "collision2d/Internal_ShapeStream.h"
#include "core/Core_File.h"

namespace Collision2D {

template <class Shape>
void DynamicCollisionShape<Shape>::Save(Core::File& file) const {
  for (const Shape& shape : variants) WriteShape(file, shape);
  Core::WriteU32(file, userId);
}

template <class Shape>
bool DynamicCollisionShape<Shape>::Load(Core::File& file) {
  std::array<Shape, kFlipVariantCount> loaded{};
  for (Shape& shape : loaded) ReadShape(file, shape);
  const std::uint32_t loadedUserId = Core::ReadU32(file);
  if (file.Failed()) return false;
  variants = loaded;
  userId = loadedUserId;
  return true;
}

// The template bodies live here and the header declares them extern, so another Shape type needs
// its own instantiation line.
template class DynamicCollisionShape<Math::LineSegment2D>;
template class DynamicCollisionShape<Math::Circle2D>;

void DynamicCollisionHotSpot::Save(Core::File& file) const {
  for (const Math::Vector2D& point : variants) Math::WriteVector2D(file, point);
}

bool DynamicCollisionHotSpot::Load(Core::File& file) {
  std::array<Math::Vector2D, kFlipVariantCount> loaded{};
  for (Math::Vector2D& point : loaded) point = Math::ReadVector2D(file);
  if (file.Failed()) return false;
  variants = loaded;
  return true;
}

}  // namespace Collision2D

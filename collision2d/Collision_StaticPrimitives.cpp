/*
 * Streams a static circle or line segment through one template shared by both kinds, with a Load
 * that takes over its values only after the whole record was read and the kind matches.
 */
#include "collision2d/Collision_StaticPrimitives.h"

#include "collision2d/Internal_ShapeStream.h"
#include "core/Core_File.h"

namespace Collision2D {

template <class Shape, CollisionKind Kind>
void StaticCollisionPrimitive<Shape, Kind>::Save(Core::File& file) const {
  MainCollisionObject::Save(file);
  // A primitive that never got a shape saves the default one, so its record
  // keeps the layout.
  WriteShape(file, shape ? *shape : Shape());
  Core::WriteU32(file, serialCounter);
  Core::WriteU32(file, id);
  Core::WriteU32(file, userId);
  Core::WriteU8(file, zCollision);
  Core::WriteU8(file, tested);
}

template <class Shape, CollisionKind Kind>
bool StaticCollisionPrimitive<Shape, Kind>::Load(Core::File& file) {
  // Everything goes into locals first. A temporary primitive would not do, because constructing
  // one draws a number from serialCounter.
  const std::int32_t loadedKind = Core::ReadI32(file);
  auto loadedShape = std::make_unique<Shape>();
  ReadShape(file, *loadedShape);
  const std::uint32_t counter = Core::ReadU32(file);
  const std::uint32_t loadedId = Core::ReadU32(file);
  const std::uint32_t loadedUserId = Core::ReadU32(file);
  const std::uint8_t loadedZ = Core::ReadU8(file);
  const std::uint8_t loadedTested = Core::ReadU8(file);
  if (file.Failed()) return false;
  if (loadedKind != Kind) {
    file.SetFailed();
    return false;
  }
  kind = loadedKind;
  owner = 0;
  shape = std::move(loadedShape);
  id = loadedId;
  userId = loadedUserId;
  zCollision = loadedZ;
  tested = loadedTested;
  serialCounter = counter;
  return true;
}

// The bodies of Save and Load are visible only here, so a further pair of shape and kind needs its
// own instantiation line to link.
template class StaticCollisionPrimitive<Math::Circle2D, kKindStaticCircle>;
template class StaticCollisionPrimitive<Math::LineSegment2D, kKindStaticLineSegment>;

}  // namespace Collision2D

#pragma once
// The first data of every object a collision layer stores: its kind and the
// opaque owner value that hit records copy so that a hit names the other
// game object.

#include <cstdint>

#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_Common.h"

namespace Core {
class File;
}

namespace Collision2D {

class MainCollisionObject {
public:
  MainCollisionObject() = default;
  explicit MainCollisionObject(std::int32_t kindValue) : kind(kindValue) {}

  void SetOwner(OwnerValue value) { owner = value; }
  OwnerValue GetOwner() const { return owner; }
  std::int32_t GetKind() const { return kind; }

  // The kind alone (4 bytes). Owners are attached again after a load.
  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  std::int32_t kind = kKindUnset;
  OwnerValue owner = 0;
};

}  // namespace Collision2D

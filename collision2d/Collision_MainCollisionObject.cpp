/*
 * Streams only an object's kind; a successful load resets the owner to 0, while a failed one
 * changes neither.
 */
#include "collision2d/Collision_MainCollisionObject.h"

#include "core/Core_File.h"

namespace Collision2D {

void MainCollisionObject::Save(Core::File& file) const { Core::WriteI32(file, kind); }

bool MainCollisionObject::Load(Core::File& file) {
  const std::int32_t loaded = Core::ReadI32(file);
  if (file.Failed()) return false;
  kind = loaded;
  owner = 0;
  return true;
}

}  // namespace Collision2D

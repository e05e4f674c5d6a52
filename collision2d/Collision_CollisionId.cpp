/*
 * Maps an id code to kind and slot by testing the bases from highest to lowest, so the first one
 * reached decides: code 3600 is segment slot 65, while 7000 is reserved.
 */
#include "collision2d/Collision_CollisionId.h"

namespace Collision2D {

bool ResolveCollisionCode(std::uint32_t code, CollisionKind& kind, std::uint32_t& slot) {
  std::uint32_t base = 0;
  if (code >= kDynamicObjectBase) {
    kind = kKindDynamicObject;
    base = kDynamicObjectBase;
  } else if (code >= kTileMapBase) {
    kind = kKindTileMap;
    base = kTileMapBase;
  } else if (code >= kReservedBase4) {
    return false;
  } else if (code >= kStaticLineSegmentBase) {
    kind = kKindStaticLineSegment;
    base = kStaticLineSegmentBase;
  } else if (code >= kStaticCircleBase) {
    kind = kKindStaticCircle;
    base = kStaticCircleBase;
  } else {
    return false;
  }
  slot = code - base;
  // Code 8535 gives slot 0 and fails, although kind was already written.
  return slot != 0;
}

}  // namespace Collision2D

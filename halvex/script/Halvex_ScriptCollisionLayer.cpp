// The script table of the collision layer (a handle).

#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"

namespace Halvex::ScriptTables {

namespace {
namespace collision_layer_local {

// ---- CollisionLayer ----

using Layer = C2::CollisionLayer;
// The handler becomes a template argument here, which is why each entry needs a named function
// with the exact signature (lua_State*, Layer&).
#define CLY(f) &TypedSlots<Layer, &f>

// These thin wrappers exist for their signature: the shared push functions take a const layer,
// while the table's adapter is given handlers on a non-const one.
int LayGetLineSegments(lua_State* state, Layer& l) { return PushStaticSegments(state, l); }
int LayGetCircles(lua_State* state, Layer& l) { return PushStaticCircles(state, l); }
int LayGetLineSegmentsNumber(lua_State* state, Layer& l) { return PushNumber(state, l.GetLineSegmentsNumber()); }
int LayGetCirclesNumber(lua_State* state, Layer& l) { return PushNumber(state, l.GetCirclesNumber()); }

}  // namespace collision_layer_local
}  // namespace

// Builds a dense Lua array of the occupied slots. Slot 0 is never visited and empty slots are
// skipped, so a position in the array is not a slot number: with a count of 4 and slot 2 empty,
// slots 1 and 3 land at keys 1 and 2.
template <class Static, Static* (C2::CollisionLayer::*Get)(std::uint32_t) const,
          std::uint32_t (C2::CollisionLayer::*Count)() const>
int PushStatics(lua_State* state, const C2::CollisionLayer& layer, const char* name) {
  const std::uint32_t count = (layer.*Count)();
  // The count is only a size hint for Lua, capped at 65536 so that a huge count does not reserve
  // memory up front. The table still grows past it when needed.
  lua_createtable(state, static_cast<int>(std::min<std::uint32_t>(count, 1u << 16)), 0);
  int key = 1;
  // The count is an exclusive upper bound on slot numbers, so the array holds at most count - 1
  // entries.
  for (std::uint32_t slot = 1; slot < count; ++slot) {
    Static* object = (layer.*Get)(slot);
    if (!object) continue;
    Lua::PushSlots(state, object, name);
    // The new value is on top and the array just below it at -2. The key advances only after a
    // store, which keeps the array free of holes.
    lua_rawseti(state, -2, key++);
  }
  return 1;
}
// The string has to match the name under which the element's script class is declared. The
// engine's script table uses this function too.
int PushStaticSegments(lua_State* state, const C2::CollisionLayer& layer) {
  return PushStatics<C2::StaticCollisionLineSegment, &C2::CollisionLayer::GetStaticLineSegment,
                     &C2::CollisionLayer::GetLineSegmentsNumber>(state, layer, "StaticCollisionLineSegment");
}
int PushStaticCircles(lua_State* state, const C2::CollisionLayer& layer) {
  return PushStatics<C2::StaticCollisionCircle, &C2::CollisionLayer::GetStaticCircle,
                     &C2::CollisionLayer::GetCirclesNumber>(state, layer, "StaticCollisionCircle");
}

const Lua::ScriptClass& CollisionLayerClass() {
  using namespace collision_layer_local;
  // Initialised once, on the first call; every caller shares the same description.
  static const Lua::ScriptClass scriptClass{"CollisionLayer",
                                            {
                                                {"GetLineSegments", nullptr, CLY(LayGetLineSegments)},
                                                {"GetCircles", nullptr, CLY(LayGetCircles)},
                                                {"GetLineSegmentsNumber", nullptr, CLY(LayGetLineSegmentsNumber)},
                                                {"GetCirclesNumber", nullptr, CLY(LayGetCirclesNumber)},
                                            },
                                            false,
                                            true};
  return scriptClass;
}

#undef CLY

}  // namespace Halvex::ScriptTables

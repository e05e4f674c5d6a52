#include "game/brenlow_WireClasses.h"

#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

namespace {

template <std::size_t... Rows>
bool RegisterWires(std::index_sequence<Rows...>) {
  (WireClass<Rows>::GetRegistration(), ...);
  return true;
}

[[maybe_unused]] const bool wiresRegistered = RegisterWires(std::make_index_sequence<std::size(kWireRows)>{});

}  // namespace

void RunWireRow(Halvex::Sprite& wire, std::int32_t& lastPaused, const WireRow& row) {
  // No pause test: the touch tests run while paused too, when nothing moves.
  const std::uint32_t state = CurrentAnimation(wire);
  if (state == 0) {
    if (Touches(wire, "lightning")) SelectAnimation(wire, 1, true);
  } else if (state == 1) {
    // A cloud that forms right over the wire rains on all of it, though its
    // outline passes around the wire's without crossing it.
    const bool rained = Overlaps(wire, "rain");
    if (rained) SelectAnimation(wire, 2, true);
    if (rained) {
      std::vector<DoorClass*> found;
      for (const char* name : row.doors) {
        if (name) found.push_back(FindObject<DoorClass>(name));
      }
      bool all = true;
      for (DoorClass* door : found) all = all && door != nullptr;
      if (!row.allOrNone || all) {
        for (DoorClass* door : found) {
          if (door) door->open = 1;
        }
      }
    }
  }
  FollowPause(wire, lastPaused);
}

}  // namespace Brenlow

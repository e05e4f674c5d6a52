/*
 * Registers one plate class per row of kSwitchRows at program start and runs the frame step they
 * share, which finds doors by name and writes their open value.
 */
#include "game/brenlow_SwitchClasses.h"

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

namespace {

// Each record is a function-local static, created only once GetRegistration is called, hence the
// call for every row.
template <std::size_t... Rows>
bool RegisterPlates(std::index_sequence<Rows...>) {
  (PlateClass<Rows>::GetRegistration(), ...);
  return true;
}

[[maybe_unused]] const bool platesRegistered = RegisterPlates(std::make_index_sequence<std::size(kSwitchRows)>{});

}  // namespace

void RunSwitchRow(Halvex::Sprite& plate, std::int32_t& releaseCountdown, const SwitchRow& row) {
  if (IsGamePaused()) return;
  const bool byPlayer = Touches(plate, "player");
  const bool byIce = Touches(plate, "ice");
  if (byPlayer || byIce) {
    for (const DoorSetting& setting : row.pressed) {
      if (!setting.door) continue;
      if (DoorClass* door = FindObject<DoorClass>(setting.door)) {
        door->open = setting.open;
        releaseCountdown = 5;
      }
    }
  } else if (releaseCountdown == 0) {
    for (const DoorSetting& setting : row.pressed) {
      if (!setting.door) continue;
      if (DoorClass* door = FindObject<DoorClass>(setting.door)) door->open = 1 - setting.open;
    }
  }
  // Also runs on the touching frame: 5 becomes 4, four untouched frames bring it to 0, and the
  // fifth writes the released values and leaves -1, which stops further writes.
  if (releaseCountdown > -1) --releaseCountdown;
}

}  // namespace Brenlow

#pragma once
// The pressure plates: while the player or an ice block touches one, it
// writes each of its doors' open value; on the fifth frame after the last
// touch it writes the opposite value. The plates differ only in their doors,
// so each is a row of kSwitchRows; a row's class is PlateClass<row>,
// registered under the row's name.

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"
#include "game/brenlow_ObjectRules.h"

namespace Brenlow {

struct SwitchRow {
  const char* name;
  // The open value each door takes while the plate is pressed; unused
  // places have a null door.
  std::array<DoorSetting, 2> pressed;
};

inline constexpr SwitchRow kSwitchRows[] = {
    {"SwitchClass", {{{"door1", 1}}}},
    {"Switch2Class", {{{"door3", 1}}}},
    {"Switch3Class", {{{"door4a", 0}, {"door4b", 1}}}},
    {"Switch4Class", {{{"door3a", 1}}}},
};

// One frame of a plate of that row.
void RunSwitchRow(Halvex::Sprite& plate, std::int32_t& releaseCountdown, const SwitchRow& row);

template <std::size_t Row>
class PlateClass : public GameSprite<PlateClass<Row>> {
  HVX_DECLARE_CLASS(PlateClass)

public:
  using GameSprite<PlateClass<Row>>::GameSprite;
  PlateClass() = default;
  PlateClass(const PlateClass& other) : GameSprite<PlateClass<Row>>(other) {}

  void OnStart() override { releaseCountdown = 0; }
  void Update(float) override { RunSwitchRow(*this, releaseCountdown, kSwitchRows[Row]); }
  auto SavedFields() { return std::tie(releaseCountdown); }

  // Frames until the released values are written; -1 once they were.
  std::int32_t releaseCountdown = 0;
};

template <std::size_t Row>
const Core::ClassRegistration& PlateClass<Row>::GetRegistration() {
  static const Core::ClassRegistration record(kSwitchRows[Row].name,
                                              []() -> Core::Object* { return new (__FILE__, __LINE__) PlateClass(); });
  return record;
}

template <std::size_t Row>
const char* PlateClass<Row>::GetClassName() const {
  return kSwitchRows[Row].name;
}

using SwitchClass = PlateClass<0>;
using Switch2Class = PlateClass<1>;
using Switch3Class = PlateClass<2>;
using Switch4Class = PlateClass<3>;

}  // namespace Brenlow

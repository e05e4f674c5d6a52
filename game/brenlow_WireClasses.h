#pragma once
// The electric wires: lightning turns one to its open circuit (animation 1),
// rain then to its live wire (animation 2), which opens its doors for good.
// The wires differ only in the doors they open, so each is a row of
// kWireRows; a row's class is WireClass<row>, registered under the row's
// name. With allOrNone the doors open only when every one of them exists.

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

struct WireRow {
  const char* name;
  std::array<const char*, 3> doors;  // unused places are null
  bool allOrNone;
};

inline constexpr WireRow kWireRows[] = {
    {"Sparkwire1_1Class", {"door2"}, false},
    {"Sparkwire1_2aClass", {"door2"}, false},
    {"Sparkwire1_2bClass", {"smalldoora1", "smalldoora2", "smalldoora3"}, true},
    {"Sparkwire2_2Class", {"door4"}, false},
    {"Sparkwire3_1Class", {"door3"}, false},
};

// One frame of a wire of that row.
void RunWireRow(Halvex::Sprite& wire, std::int32_t& lastPaused, const WireRow& row);

template <std::size_t Row>
class WireClass : public GameSprite<WireClass<Row>> {
  HVX_DECLARE_CLASS(WireClass)

public:
  using GameSprite<WireClass<Row>>::GameSprite;
  WireClass() = default;
  WireClass(const WireClass& other) : GameSprite<WireClass<Row>>(other) {}

  void OnStart() override { lastPaused = 0; }
  void Update(float) override { RunWireRow(*this, lastPaused, kWireRows[Row]); }
  auto SavedFields() { return std::tie(lastPaused); }

  // The game's pause flag as this wire last saw it.
  std::int32_t lastPaused = 0;
};

template <std::size_t Row>
const Core::ClassRegistration& WireClass<Row>::GetRegistration() {
  static const Core::ClassRegistration record(kWireRows[Row].name,
                                              []() -> Core::Object* { return new (__FILE__, __LINE__) WireClass(); });
  return record;
}

template <std::size_t Row>
const char* WireClass<Row>::GetClassName() const {
  return kWireRows[Row].name;
}

using Sparkwire1_1Class = WireClass<0>;
using Sparkwire1_2aClass = WireClass<1>;
using Sparkwire1_2bClass = WireClass<2>;
using Sparkwire2_2Class = WireClass<3>;
using Sparkwire3_1Class = WireClass<4>;

}  // namespace Brenlow

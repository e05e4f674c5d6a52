#pragma once
// A door: a sprite whose closing (animation 0) and opening (animation 1)
// animations carry its collision shapes. Switches and electric wires find it
// by name and write its open flag; its machine turns the flag into the
// animation and keeps each state at least 0.5 s, so a flickering flag cannot
// make the door flicker.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"
#include "game/brenlow_DoorClass_anim_StateMachine.h"

namespace Brenlow {

class DoorClass : public GameSprite<DoorClass> {
  HVX_DECLARE_CLASS(DoorClass)

public:
  using GameSprite::GameSprite;
  DoorClass() = default;
  // The sprite and a copy of the machine as it stands; open starts at 0.
  DoorClass(const DoorClass& other) : GameSprite(other), anim(CopyMachine(other.anim, this)) {}
  auto SavedMachines() { return std::tie(anim); }
  auto SavedFields() { return std::tie(open); }

  // Missiles explode on doors.
  void OnStart() override;
  void Update(float dt) override;

  // The machine's callbacks.
  void EnterClosed(float dt);
  void EnterOpen(float dt);
  bool IsOpenAsked(float dt);
  bool IsShutAsked(float dt);

  // 1 asks the door to open, 0 to shut; written by switches and wires.
  std::int32_t open = 0;
  Core::SmartPtr<Halvex::StateMachine<DoorClass>> anim{CreateDoorAnimMachine(this)};
};

}  // namespace Brenlow

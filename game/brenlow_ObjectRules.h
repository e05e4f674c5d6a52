#pragma once
// Small pieces the world objects and enemies share beside the play rules
// (pause and mute flags, sounds by name, the pause-follow): touch tests on
// the last collision pass, animation controls and group switches on a
// collision object that may not exist (a network client and objects made by
// class name have none).

#include <cstdint>
#include <initializer_list>

#include "core/Core_String.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

// A geometric hit, in the last collision pass, with an object of that name.
bool Touches(const Halvex::GameObject& object, const Core::String& name);
// A geometric hit with another object's line segment carrying that user id.
bool TouchesObjectSegment(const Halvex::GameObject& object, std::uint32_t userId);
// A hit with a static line segment carrying that user id.
bool TouchesStaticSegment(const Halvex::GameObject& object, std::uint32_t userId);

// Whether the collision object may collide with group z; nothing when the
// object has no collision object.
void SetCanCollide(Halvex::GameObject& object, std::uint8_t z, bool value);
void SetCollisionGroup(Halvex::GameObject& object, std::uint8_t z);

// The animation controls, skipped on a sprite without its engine sprite
// (one made by class name and never loaded).
void PlayAnimation(Halvex::Sprite& sprite, bool play);
void PauseAnimation(Halvex::Sprite& sprite);
void SelectAnimation(Halvex::Sprite& sprite, std::uint32_t index, bool restart);
std::uint32_t CurrentAnimation(const Halvex::Sprite& sprite);

// The fade of a killed turret part, once dyingFrames is not 0: one step of
// 1/60 opacity a frame, and the part goes after 60 of them.
void FadeKilledPart(Halvex::GameObject& part, std::int32_t& dyingFrames);

// One door a switch drives and the open value it writes.
struct DoorSetting {
  const char* door;
  std::int32_t open;
};

// One frame of a pressure plate: while "player" or "ice" touches it, the
// pressed settings are written and the countdown restarts at 5 (only when a
// driven door exists); on the frame the countdown reads 0 the released
// settings are written. The countdown then drops by one, down to -1 and no
// further, so a plate left alone for good keeps a defined value.
void RunSwitch(Halvex::Sprite& plate, std::int32_t& releaseCountdown, std::initializer_list<DoorSetting> pressed,
               std::initializer_list<DoorSetting> released);

// One frame of an electric wire: lightning turns animation 0 into 1, rain
// turns 1 into 2 and opens the doors for good. With allOrNone the doors are
// opened only when every one of them exists.
void RunWire(Halvex::Sprite& wire, std::int32_t& lastPaused, std::initializer_list<const char*> doors, bool allOrNone);

}  // namespace Brenlow

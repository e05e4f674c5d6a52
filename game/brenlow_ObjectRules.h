#pragma once
// Small pieces the world objects and enemies share beside the play rules
// (pause and mute flags, sounds by name, the pause-follow): touch tests on
// the last collision pass, animation controls and group switches on a
// collision object that may not exist (a network client and objects made by
// class name have none).

#include <cstdint>

#include "core/Core_String.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

// A geometric hit, in the last collision pass, with an object of that name.
bool Touches(const Halvex::GameObject& object, const Core::String& name);
// A geometric hit with another object's line segment carrying that user id.
bool TouchesObjectSegment(const Halvex::GameObject& object, std::uint32_t userId);
// A hit with a static line segment carrying that user id.
bool TouchesStaticSegment(const Halvex::GameObject& object, std::uint32_t userId);
// A geometric hit with an object of that name, as Touches, or one of the
// two lying wholly inside the other's closed outline while the last
// collision pass paired them. The pass reports only outlines that cross,
// so a small outline inside a larger one (a wire under a rain cloud wider
// and taller than it, a cloud inside a fire) is never a hit.
bool Overlaps(const Halvex::GameObject& object, const Core::String& name);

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

}  // namespace Brenlow

#include "game/brenlow_ObjectRules.h"

#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Sound.h"

namespace Brenlow {

bool Touches(const Halvex::GameObject& object, const Core::String& name) {
  return object.GetCollisionResults().IsCollidedWithSprite(name, true);
}

bool TouchesObjectSegment(const Halvex::GameObject& object, std::uint32_t userId) {
  return object.GetCollisionResults().IsCollidedWithSpriteLineSegment(userId);
}

bool TouchesStaticSegment(const Halvex::GameObject& object, std::uint32_t userId) {
  return object.GetCollisionResults().IsCollidedWithLineSegment(userId);
}

void SetCanCollide(Halvex::GameObject& object, std::uint8_t z, bool value) {
  if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) dynamic->SetCanCollid(z, value ? 1 : 0);
}

void SetCollisionGroup(Halvex::GameObject& object, std::uint8_t z) {
  if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) dynamic->SetZCollision(z);
}

void PlayAnimation(Halvex::Sprite& sprite, bool play) {
  if (sprite.GetEngineSprite()) sprite.Play(play);
}

void PauseAnimation(Halvex::Sprite& sprite) {
  if (sprite.GetEngineSprite()) sprite.Pause();
}

void SelectAnimation(Halvex::Sprite& sprite, std::uint32_t index, bool restart) {
  if (sprite.GetEngineSprite()) sprite.SetCurrentAnimationIndex(index, restart);
}

std::uint32_t CurrentAnimation(const Halvex::Sprite& sprite) {
  return sprite.GetEngineSprite() ? sprite.GetCurrentAnimationIndex() : 0;
}

void FadeKilledPart(Halvex::GameObject& part, std::int32_t& dyingFrames) {
  if (dyingFrames == 0) return;
  ++dyingFrames;
  part.SetOpacity(static_cast<float>(static_cast<double>(part.GetOpacity()) - 0.016667));
  if (dyingFrames > 60) part.Destroy();
}

void RunSwitch(Halvex::Sprite& plate, std::int32_t& releaseCountdown, std::initializer_list<DoorSetting> pressed,
               std::initializer_list<DoorSetting> released) {
  if (IsGamePaused()) return;
  const bool byPlayer = Touches(plate, "player");
  const bool byIce = Touches(plate, "ice");
  if (byPlayer || byIce) {
    for (const DoorSetting& setting : pressed) {
      if (DoorClass* door = FindObject<DoorClass>(setting.door)) {
        door->open = setting.open;
        releaseCountdown = 5;
      }
    }
  } else if (releaseCountdown == 0) {
    for (const DoorSetting& setting : released) {
      if (DoorClass* door = FindObject<DoorClass>(setting.door)) door->open = setting.open;
    }
  }
  if (releaseCountdown > -1) --releaseCountdown;
}

void RunWire(Halvex::Sprite& wire, std::int32_t& lastPaused, std::initializer_list<const char*> doors, bool allOrNone) {
  // No pause test: the touch tests run while paused too, when nothing moves.
  const std::uint32_t state = CurrentAnimation(wire);
  if (state == 0) {
    if (Touches(wire, "lightning")) SelectAnimation(wire, 1, true);
  } else if (state == 1) {
    if (Touches(wire, "rain")) SelectAnimation(wire, 2, true);
    if (Touches(wire, "rain")) {
      std::vector<DoorClass*> found;
      for (const char* name : doors) found.push_back(FindObject<DoorClass>(name));
      bool all = true;
      for (DoorClass* door : found) all = all && door != nullptr;
      if (!allOrNone || all) {
        for (DoorClass* door : found) {
          if (door) door->open = 1;
        }
      }
    }
  }
  FollowPause(wire, lastPaused);
}

}  // namespace Brenlow

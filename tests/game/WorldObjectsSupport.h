#pragma once
// What the world-object tests share: a player that only stands, plain
// sprites that touch under the names the rules look for, frame helpers on a
// fixture stage, and the doors' setup.

#include <functional>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/FixtureLevelSupport.h"

namespace GameTest::World {

using Math::Vector2D;

// A "player" that only stands where the test puts it: these tests drive the
// world objects, which read the player's place and dead flag, and a live
// player would walk, fall, shoot and die of its own accord.
class StillPlayer : public Brenlow::PlayerClass {
public:
  using PlayerClass::PlayerClass;
  void Update(float) override {}
};

// Far from everything, where a toucher waits for its turn.
inline const Vector2D kAway(-1800, 1800);

inline SpriteSetup Animated(std::vector<std::string> names, std::uint32_t current = 0, bool body = false) {
  SpriteSetup setup;
  setup.animations = std::move(names);
  setup.currentAnimation = current;
  setup.body = body;
  return setup;
}

inline SpriteSetup Still() {
  SpriteSetup setup;
  setup.body = false;
  return setup;
}

// Resting objects meet others only when their collision object asks for
// tests while idle; a test's touchers do, as they stand still.
template <typename T>
T* Resting(T* object) {
  object->GetCollisionObject()->SetUpdateOnIdle(1);
  return object;
}

// A plain sprite under a name the rules look for.
inline Halvex::Sprite* Toucher(FixtureLevel& level, const char* name, Vector2D at = kAway) {
  return Resting(level.AddSprite<Halvex::Sprite>(name, at, Box(10, 10), Still()));
}

// Moves a toucher without sweeping its shapes over the way between.
inline void Teleport(Halvex::GameObject* toucher, Vector2D at) {
  toucher->SetPosition(at);
  toucher->SetOldPosition(at);
}

// Puts a toucher in place and runs the frame whose collision pass sees it;
// the objects' updates act on that pass in the frame after.
inline void TouchAt(FixtureLevel& level, Halvex::GameObject* toucher, Vector2D at) {
  Teleport(toucher, at);
  level.Frame();
}

// Runs frames until done() holds; the number of frames run, or -1 after max.
inline int FramesUntil(FixtureLevel& level, const std::function<bool()>& done, int max) {
  for (int i = 1; i <= max; ++i) {
    level.Frame();
    if (done()) return i;
  }
  return -1;
}

inline Vector2D VelocityOf(const Halvex::GameObject& object) {
  Vector2D v;
  object.GetVelocity(v);
  return v;
}

inline SpriteSetup DoorSetup(std::uint32_t current = 0) { return Animated({"CLOSE", "OPEN"}, current); }

}  // namespace GameTest::World

#pragma once
// The engines the game objects and layers talk to. The game fills this set
// when it is built and empties it at shutdown; programs that drive layers
// without a window (tests, benchmarks) may fill it with engines of their
// own. "No engines" is how the framework tells that no game exists.

#include <vector>

namespace Collision2D {
class CollisionActor;
class CollisionEngine;
}
namespace Physics2D {
class PhysicsEngine;
}
namespace Sound {
class SoundEngine;
}
namespace Engine {
class SceneGraph;
}

namespace Halvex {

class NetLink;

namespace Internal {

struct EngineSet {
  Collision2D::CollisionEngine* collision = nullptr;
  Physics2D::PhysicsEngine* physics = nullptr;
  ::Sound::SoundEngine* sound = nullptr;
  NetLink* network = nullptr;
  Engine::SceneGraph* sceneGraph = nullptr;
  // The collision actors saved sprites name by index: the game's list, or
  // one a windowless program keeps.
  std::vector<Collision2D::CollisionActor*>* collisionAssets = nullptr;
};

EngineSet& Engines();

// Network state as the framework reads it; false without a network API.
bool IsNetworkGame();
bool IsServer();

}  // namespace Internal
}  // namespace Halvex

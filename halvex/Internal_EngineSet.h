#pragma once
// The engines the game objects and layers talk to. The game fills this set
// when it is built and empties it at shutdown; programs that drive layers
// without a window (tests, benchmarks) may fill it with engines of their
// own. "No engines" is how the framework tells that no game exists.

namespace Collision2D {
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

class HvxNet;

namespace Internal {

struct EngineSet {
  Collision2D::CollisionEngine* collision = nullptr;
  Physics2D::PhysicsEngine* physics = nullptr;
  ::Sound::SoundEngine* sound = nullptr;
  HvxNet* network = nullptr;
  Engine::SceneGraph* sceneGraph = nullptr;
};

EngineSet& Engines();

// Network state as the framework reads it; false without a network API.
bool IsNetworkGame();
bool IsServer();

}  // namespace Internal
}  // namespace Halvex

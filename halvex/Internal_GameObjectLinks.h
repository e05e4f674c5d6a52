#pragma once
// How the parts of a game object (pose, collision and physics glue, saved
// and network records) reach the game's engines, and how a collision
// object names the game object that owns it.

#include "collision2d/Collision_Common.h"
#include "halvex/Internal_EngineSet.h"

namespace Halvex {

class GameObject;

namespace Internal {

inline Collision2D::CollisionEngine* GameCollision() { return Engines().collision; }
inline Physics2D::PhysicsEngine* GamePhysics() { return Engines().physics; }

inline Collision2D::OwnerValue OwnerValueOf(GameObject* object) {
  return reinterpret_cast<Collision2D::OwnerValue>(object);
}
inline GameObject* GameObjectOf(Collision2D::OwnerValue owner) { return reinterpret_cast<GameObject*>(owner); }

}  // namespace Internal
}  // namespace Halvex

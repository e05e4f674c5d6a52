/*
 * Keeps an object's pose in step with the collision and physics engines, with the objects mounted
 * on it and with its drawing node. The position and angle setters store the new value, give it to
 * the engines, pass the change on to the mounts and end in UpdateTransformation, which sets the
 * node's matrix. MoveWithSupport repeats these steps down through mounts of mounts. Mounting is
 * recorded at both ends, and Mount and UnMount change the two together.
 */
#include "halvex/Halvex_GameObject.h"

// A game object's pose (position, rotation, scale, centre, and the
// transformation its node draws with) and its mounts, which ride along.

#include <bit>
#include <cmath>

#include "collision2d/Collision_CollisionEngine.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "halvex/Internal_GameObjectLinks.h"

namespace Halvex {

namespace {

std::uint64_t transformationRebuilds = 0;

constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace

// ---- Pose ----------------------------------------------------------------------------

void GameObject::MoveEngines(bool old) {
  if (Collision2D::CollisionEngine* engine = Internal::GameCollision()) {
    if (old) {
      engine->SetObjectOldPosition(collisionId_, position_);
    } else {
      engine->SetObjectPosition(collisionId_, position_);
    }
  }
  // The physics engine is given the position the same way in both cases, so the old flag changes
  // only the collision engine's call.
  if (Physics2D::PhysicsEngine* engine = Internal::GamePhysics()) engine->SetRigidBodyPosition(physicsId_, position_);
}

void GameObject::TurnEngines(bool old) {
  if (Collision2D::CollisionEngine* engine = Internal::GameCollision()) {
    if (old) {
      engine->SetObjectOldOrientation(collisionId_, rotationAngle_);
    } else {
      engine->SetObjectOrientation(collisionId_, rotationAngle_);
    }
  }
  if (Physics2D::PhysicsEngine* engine = Internal::GamePhysics()) engine->SetRigidBodyOrientation(physicsId_, rotationAngle_);
}

void GameObject::SetPosition(const Math::Vector2D& p) {
  // The change is taken before position_ is overwritten: from (2, 3) to (5, 3) the mounts move by
  // (3, 0).
  const Math::Vector2D d = p - position_;
  position_ = p;
  MoveEngines(false);
  for (GameObject* mount : mounts_) mount->MoveWithSupport(position_, d, 0.0f);
  UpdateTransformation();
}

void GameObject::SetOldPosition(const Math::Vector2D& p) {
  const Math::Vector2D d = p - position_;
  position_ = p;
  MoveEngines(true);
  for (GameObject* mount : mounts_) mount->MoveWithSupport(position_, d, 0.0f);
  UpdateTransformation();
}

void GameObject::SetRotationAngle(float degrees) {
  // The difference is not wrapped: going from 350 to 10 turns the mounts by -340, which places
  // them as 20 would but is added in full to their own angles.
  const float delta = degrees - rotationAngle_;
  rotationAngle_ = degrees;
  TurnEngines(false);
  for (GameObject* mount : mounts_) mount->MoveWithSupport(position_, Math::Vector2D(), delta);
  UpdateTransformation();
}

void GameObject::SetOldRotationAngle(float degrees) {
  const float delta = degrees - rotationAngle_;
  rotationAngle_ = degrees;
  TurnEngines(true);
  for (GameObject* mount : mounts_) mount->MoveWithSupport(position_, Math::Vector2D(), delta);
  UpdateTransformation();
}

// atan2 gives radians while the angle is kept in degrees: (0, 1) gives 1.5708 and so 90, and (0,
// 0) gives 0.
void GameObject::SetDirection(float x, float y) { SetRotationAngle(std::atan2(y, x) * kRadiansToDegrees); }

// Keeps the y of the current direction: with (0, 1), an x of 1 gives 45 degrees.
void GameObject::SetDirectionX(float x) {
  const Math::Vector2D current = GetDirection();
  SetRotationAngle(std::atan2(current.y, x) * kRadiansToDegrees);
}

void GameObject::SetDirectionY(float y) {
  const Math::Vector2D current = GetDirection();
  SetRotationAngle(std::atan2(y, current.x) * kRadiansToDegrees);
}

void GameObject::SetCenter(const Math::Vector2D& c) {
  center_ = c;
  if (Collision2D::CollisionEngine* engine = Internal::GameCollision()) engine->SetObjectCenter(collisionId_, c);
  Physics2D::PhysicsEngine* physics = Internal::GamePhysics();
  if (physics && physicsId_ != 0) {
    Physics2D::MassProperties properties;
    // The properties are read first and written back with the new centre, so the rest of the
    // body's mass data is carried over.
    if (physics->GetMassProperties(physicsId_, properties)) {
      properties.SetCenterOfMass(c);
      physics->SetMassProperties(physicsId_, properties);
    }
  }
  UpdateTransformation();
}

void GameObject::MoveWithSupport(const Math::Vector2D& pivot, const Math::Vector2D& displacement, float angleChange) {
  // A NaN change counts as a change, as any value that is not exactly 0.
  if (!(angleChange == 0.0f)) {
    // Read from the right: shift the pivot to the origin, turn, shift back. With the pivot at (1,
    // 0), a mount at (3, 0) turned by 180 degrees lands on (-1, 0).
    const Math::Matrix4x4 turn = Math::TranslationMatrix(pivot.x, pivot.y, 0.0f) * Math::RotationMatrixZ(angleChange) *
                                 Math::TranslationMatrix(-pivot.x, -pivot.y, 0.0f);
    const Math::Vector3D moved = turn * Math::Vector3D(position_.x, position_.y, 0.0f);
    position_ = Math::Vector2D(moved.x, moved.y);
    rotationAngle_ += angleChange;
    TurnEngines(false);
  }
  position_ += displacement;
  MoveEngines(false);
  // Nested mounts get the same pivot, not this object's position, so the whole group turns as one.
  for (GameObject* mount : mounts_) mount->MoveWithSupport(pivot, displacement, angleChange);
  UpdateTransformation();
}

void GameObject::UpdateTransformation() {
  if (!transformationEnabled_) return;
  // The same bits give the same matrix, so the node is set from the last one.
  const std::array<std::uint32_t, 8> from = {
      std::bit_cast<std::uint32_t>(position_.x), std::bit_cast<std::uint32_t>(position_.y),
      std::bit_cast<std::uint32_t>(center_.x),   std::bit_cast<std::uint32_t>(center_.y),
      std::bit_cast<std::uint32_t>(zOrder_),     std::bit_cast<std::uint32_t>(rotationAngle_),
      std::bit_cast<std::uint32_t>(scale_[0]),   std::bit_cast<std::uint32_t>(scale_[1])};
  if (!transformationBuilt_ || from != builtFrom_) {
    ++transformationRebuilds;
    // Scales, turns about center_, then shifts so that center_ lands on position_: with position
    // (10, 5) and center (2, 1) the last shift is (8, 4).
    builtTransformation_ =
        Math::TranslationMatrix(position_.x - center_.x, position_.y - center_.y, zOrder_) *
        Math::TranslationMatrix(center_.x, center_.y, 0.0f) * Math::RotationMatrixZ(rotationAngle_) *
        Math::TranslationMatrix(-center_.x, -center_.y, 0.0f) * Math::ScaleMatrix(scale_[0], scale_[1], 1.0f);
    builtFrom_ = from;
    transformationBuilt_ = 1;
  }
  node_->SetTransformation(builtTransformation_);
}

std::uint64_t GameObject::GetTransformationRebuildCount() { return transformationRebuilds; }

// ---- Mounting ---------------------------------------------------------------------------

void GameObject::Mount(GameObject* object) {
  if (!object || object == this || object->mountSupport_ == this) return;
  // An object rides on one support at a time: left in a former support's
  // list, it would stay there after it is gone.
  if (object->mountSupport_) object->mountSupport_->UnMount(object);
  mounts_.push_back(object);
  object->mountSupport_ = this;
}

void GameObject::UnMount(GameObject* object) {
  if (!object || object == this) return;
  // mountSupport_ is cleared only when the object is found in this list, so a call on the wrong
  // support changes nothing.
  for (auto it = mounts_.begin(); it != mounts_.end(); ++it) {
    if (*it == object) {
      object->mountSupport_ = nullptr;
      mounts_.erase(it);
      return;
    }
  }
}

}  // namespace Halvex

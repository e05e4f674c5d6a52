/*
 * Builds, copies, updates and tears down a level object while keeping its links to layer, script
 * and engines consistent. A frame enters at InternalUpdate, which either eases a network replica
 * towards its target pose or counts the life time and runs Update, with ApplyRenderState last.
 * Destroy runs the script hook, marks the object and asks the layer to remove it; ReleaseResources
 * cuts the links, and the destructor calls it in case that has not happened yet. Ids come from one
 * counter shared by all objects.
 */
#include "halvex/Halvex_GameObject.h"

#include <cmath>

#include "collision2d/Collision_CollisionEngine.h"
#include "halvex/Halvex_Game.h"
#include "halvex/net/Halvex_NetObjectID.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/script/Internal_ScriptHooks.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

#include "halvex/Internal_GameObjectLinks.h"

namespace Halvex {

HVX_REGISTER_CLASS(GameObject, "Halvex::GameObject")

namespace {

// The next id to hand out. Both constructors take from it, so a copy gets an id of its own; after
// SetIDCounter(40) the next object is 40 and the counter stands at 41.
std::uint32_t objectCounter = 0;

constexpr float kDegreesToRadians = 0.0174532924f;

}  // namespace

// ---- Construction ---------------------------------------------------------------

GameObject::GameObject() : node_(new (__FILE__, __LINE__) Engine::TransformationGroup()), id_(objectCounter++) {}

// The layer, mounts, support and network id are not copied, so the copy starts unattached. Its
// collision clone is given the address of the copy's own position, not the source's.
GameObject::GameObject(const GameObject& other)
    : Core::Object(other),
      ScriptHolder(other),
      node_(new (__FILE__, __LINE__) Engine::TransformationGroup()),
      position_(other.position_),
      center_(other.center_),
      rotationAngle_(other.rotationAngle_),
      name_(other.name_),
      opacity_(other.opacity_),
      color_(other.color_),
      lifeTime_(other.lifeTime_),
      age_(other.age_),
      zOrder_(other.zOrder_),
      id_(objectCounter++),
      destroyed_(other.destroyed_),
      destroyRequested_(other.destroyRequested_),
      transformationEnabled_(other.transformationEnabled_),
      resourcesReleased_(other.resourcesReleased_),
      networkBaseName_(other.networkBaseName_) {
  node_->visible = other.node_->visible;
  scale_[0] = other.scale_[0];
  scale_[1] = other.scale_[1];
  if (Collision2D::CollisionEngine* engine = Internal::GameCollision()) {
    collisionId_ = engine->CloneObject(other.collisionId_, &position_, Internal::OwnerValueOf(this));
  }
  if (Physics2D::PhysicsEngine* engine = Internal::GamePhysics()) {
    // A zero id means no rigid body, and the copy then keeps its own zero.
    if (other.physicsId_ != 0) physicsId_ = engine->CloneRigidBody(other.physicsId_, this);
  }
  CopyScriptFrom(other);
}

GameObject::~GameObject() {
  // Inside a destructor this virtual call reaches this class's version, not a subclass's override,
  // so an override's work has to be done before this point.
  ReleaseResources();
  node_.Reset();
  componentManager_.Reset();
  networkId_.Reset();
}

// A copy made here is as ready as one a script made: its script runs the
// source's chunk. Only the classes the hook belongs to call "OnClone".
Core::Object* GameObject::Clone() const {
  auto* copy = new (__FILE__, __LINE__) GameObject(*this);
  copy->StartCopiedScript(*this, false);
  return copy;
}

void GameObject::ResetIDCounter() { objectCounter = 0; }
std::uint32_t GameObject::GetIDCounter() { return objectCounter; }
void GameObject::SetIDCounter(std::uint32_t next) { objectCounter = next; }

// ---- Accessors ----------------------------------------------------------------------

void GameObject::SetName(const Core::String& name) {
  if (name == name_) return;
  // Told first, while name_ still holds the old name that the call passes along.
  if (layer_) layer_->RenameGameObject(this, name_, name);
  name_ = name;
}

void GameObject::SetScale(float x, float y) {
  scale_[0] = x;
  scale_[1] = y;
  UpdateTransformation();
}

void GameObject::SetVisible(bool visible) { node_->SetVisible(visible, true); }
bool GameObject::GetVisible() const { return node_->GetVisible(); }

// A unit vector from the angle in degrees: 0 gives (1, 0) and 90 gives about (0, 1).
Math::Vector2D GameObject::GetDirection() const {
  const float a = rotationAngle_ * kDegreesToRadians;
  return Math::Vector2D(std::cos(a), std::sin(a));
}

bool GameObject::IsNetworkReplica() const { return networkId_ && !Internal::IsServer(); }

bool GameObject::InitNetworkComponents() {
  componentManager_ = new (__FILE__, __LINE__) HvxComponentManager();
  return Internal::IsServer();
}

void GameObject::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) {
  // Cleared first, so without a game or a current level the caller gets an empty list instead of
  // old entries.
  out.clear();
  Game* game = Game::GetInstance();
  if (game && game->GetCurrentLevel()) game->GetCurrentLevel()->GetGameObjectsByName(name, out);
}

// ---- Script hooks ----------------------------------------------------------------------

void GameObject::OnStart() {
  if (scriptEnabled_) CallScriptHook(Internal::Hook::OnStart);
}

void GameObject::OnEnd() {
  if (scriptEnabled_) CallScriptHook(Internal::Hook::OnEnd);
}

void GameObject::Update(float dt) {
  if (scriptEnabled_) Internal::CallScriptHook(script_, Internal::Hook::Update, dt);
}

// ---- Per-frame update and lifetime ---------------------------------------------------------

void GameObject::InternalUpdate(float dt) {
  // A replica covers half the remaining gap each frame, whatever dt is: from 0 towards 8 it goes
  // to 4, 6, then 7. It returns before the steps below, so it neither ages nor runs Update here.
  if (Internal::IsNetworkGame() && networkId_ && !Internal::IsServer()) {
    const Math::Vector2D gap = networkTargetPosition_ - position_;
    if (gap.Length() > 0.0f) position_ += gap * 0.5f;
    const float turn = networkTargetAngle_ - rotationAngle_;
    if (std::fabs(turn) > 0.0f) rotationAngle_ += turn * 0.5f;
    // The fields already hold the new pose; the setters are called to carry it on to the engines,
    // the mounted objects and the node.
    SetRotationAngle(rotationAngle_);
    SetPosition(position_);
    ApplyRenderState(dt);
    return;
  }
  // Zero or less means no limit, and the age then stands still. The test is strict: with a life
  // time of 1 and steps of 0.25, the age reaches 1.0 on the fourth frame and the object is
  // destroyed on the fifth, skipping Update and ApplyRenderState.
  if (lifeTime_ > 0.0f) {
    age_ += dt;
    if (age_ > lifeTime_) {
      Destroy();
      return;
    }
  }
  Update(dt);
  ApplyRenderState(dt);
}

void GameObject::Destroy() {
  if (destroyed_ || destroyRequested_) return;
  // Unlike the other hooks, "Destroy" does not depend on the enabled flag.
  if (Internal::ScriptReady(script_)) Internal::CallScriptHook(script_, Internal::Hook::Destroy);
  destroyRequested_ = 1;
  if (layer_) layer_->RemoveGameObject(this);
}

void GameObject::ReleaseResources() {
  if (resourcesReleased_) return;
  layer_ = nullptr;
  // Set early, so a Destroy call during the teardown returns at once.
  destroyed_ = 1;
  for (GameObject* mount : mounts_) mount->mountSupport_ = nullptr;
  if (mountSupport_ && mountSupport_ != this) {
    auto& list = mountSupport_->mounts_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == this) {
        // The erase invalidates the iterator, so the loop must end here.
        list.erase(it);
        mountSupport_ = nullptr;
        break;
      }
    }
  }
  // The id is forgotten with the object: the engine hands the freed slot to
  // the next object added, which a stale id would then move or query.
  if (Collision2D::CollisionEngine* engine = Internal::GameCollision()) engine->RemoveObject(collisionId_);
  collisionId_ = 0;
  Physics2D::PhysicsEngine* physics = Internal::GamePhysics();
  if (physics && physicsId_ != 0) {
    physics->RemoveRigidBody(physicsId_);
    physicsId_ = 0;
  }
  // The script goes before the managed objects, which it knows by global name, so it cannot reach
  // one already deleted.
  Internal::DeleteScript(script_);
  for (Core::Object* object : managedObjects_) delete object;
  managedObjects_.clear();
  managedObjectNames_.clear();
  resourcesReleased_ = 1;
}

}  // namespace Halvex

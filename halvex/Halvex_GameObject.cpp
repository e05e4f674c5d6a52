#include "halvex/Halvex_GameObject.h"

#include <bit>
#include <cmath>
#include <utility>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_ScriptHooks.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex {

HVX_REGISTER_CLASS(GameObject, "Halvex::GameObject")

namespace {

std::uint32_t objectCounter = 0;
std::uint64_t transformationRebuilds = 0;

constexpr float kDegreesToRadians = 0.0174532924f;
constexpr float kRadiansToDegrees = 57.29578f;

Collision2D::CollisionEngine* Collision() { return Internal::Engines().collision; }
Physics2D::PhysicsEngine* Physics() { return Internal::Engines().physics; }

Collision2D::OwnerValue OwnerOf(GameObject* object) { return reinterpret_cast<Collision2D::OwnerValue>(object); }
GameObject* ObjectOf(Collision2D::OwnerValue owner) { return reinterpret_cast<GameObject*>(owner); }

// The dynamic object (or tile map) a collision id names in the game's
// collision engine, looked up through the id's layer byte and slot.
Collision2D::DynamicObject* DynamicObjectOf(std::uint32_t id) {
  Collision2D::CollisionEngine* engine = Collision();
  if (!engine) return nullptr;
  std::uint32_t code;
  std::uint8_t layerIndex, z;
  Collision2D::SplitCollisionId(id, code, layerIndex, z);
  if (code <= Collision2D::kDynamicObjectBase) return nullptr;
  Collision2D::CollisionLayer* layer = engine->GetLayer(layerIndex);
  return layer ? layer->GetDynamicObject(code - Collision2D::kDynamicObjectBase) : nullptr;
}

Collision2D::TileMap* TileMapOf(std::uint32_t id) {
  Collision2D::CollisionEngine* engine = Collision();
  if (!engine) return nullptr;
  std::uint32_t code;
  std::uint8_t layerIndex, z;
  Collision2D::SplitCollisionId(id, code, layerIndex, z);
  if (code <= Collision2D::kTileMapBase || code >= Collision2D::kDynamicObjectBase) return nullptr;
  Collision2D::CollisionLayer* layer = engine->GetLayer(layerIndex);
  return layer ? layer->GetTileMap(code - Collision2D::kTileMapBase) : nullptr;
}

void WriteVector(Core::File& file, const Math::Vector2D& v) {
  Core::WriteF32(file, v.x);
  Core::WriteF32(file, v.y);
}

Math::Vector2D ReadVector(Core::File& file) {
  const float x = Core::ReadF32(file);
  const float y = Core::ReadF32(file);
  return Math::Vector2D(x, y);
}

void WriteColor(Core::File& file, const Math::Color& c) {
  Core::WriteF32(file, c.r);
  Core::WriteF32(file, c.g);
  Core::WriteF32(file, c.b);
  Core::WriteF32(file, c.a);
}

Math::Color ReadColor(Core::File& file) {
  Math::Color c;
  c.r = Core::ReadF32(file);
  c.g = Core::ReadF32(file);
  c.b = Core::ReadF32(file);
  c.a = Core::ReadF32(file);
  return c;
}

}  // namespace

// ---- Construction ---------------------------------------------------------------

GameObject::GameObject() : node_(new (__FILE__, __LINE__) Engine::TransformationGroup()), id_(objectCounter++) {}

GameObject::GameObject(const GameObject& other)
    : Core::Object(other),
      scriptFileName_(other.scriptFileName_),
      scriptEnabled_(other.scriptEnabled_),
      scriptStarted_(other.scriptStarted_),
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
  if (Collision2D::CollisionEngine* engine = Collision()) {
    collisionId_ = engine->CloneObject(other.collisionId_, &position_, OwnerOf(this));
  }
  if (Physics2D::PhysicsEngine* engine = Physics()) {
    if (other.physicsId_ != 0) physicsId_ = engine->CloneRigidBody(other.physicsId_, this);
  }
  CopyScriptFrom(other);
}

GameObject::~GameObject() {
  ReleaseResources();
  node_.Reset();
  componentManager_.Reset();
  networkId_.Reset();
}


Core::Object* GameObject::Clone() const { return new (__FILE__, __LINE__) GameObject(*this); }

void GameObject::ResetIDCounter() { objectCounter = 0; }
std::uint32_t GameObject::GetIDCounter() { return objectCounter; }
void GameObject::SetIDCounter(std::uint32_t next) { objectCounter = next; }

// ---- Accessors ----------------------------------------------------------------------

void GameObject::SetName(const Core::String& name) {
  if (name == name_) return;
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
  out.clear();
  Game* game = Game::GetInstance();
  if (game && game->GetCurrentLevel()) game->GetCurrentLevel()->GetGameObjectsByName(name, out);
}

// ---- Script hooks ----------------------------------------------------------------------

void GameObject::OnStart() {
  if (scriptEnabled_) CallScriptHook("OnStart");
}

void GameObject::OnEnd() {
  if (scriptEnabled_) CallScriptHook("OnEnd");
}

void GameObject::Update(float dt) {
  if (scriptEnabled_) Internal::CallScriptHook(script_, "Update", dt);
}

// ---- Pose ----------------------------------------------------------------------------

void GameObject::MoveEngines(bool old) {
  if (Collision2D::CollisionEngine* engine = Collision()) {
    if (old) {
      engine->SetObjectOldPosition(collisionId_, position_);
    } else {
      engine->SetObjectPosition(collisionId_, position_);
    }
  }
  if (Physics2D::PhysicsEngine* engine = Physics()) engine->SetRigidBodyPosition(physicsId_, position_);
}

void GameObject::TurnEngines(bool old) {
  if (Collision2D::CollisionEngine* engine = Collision()) {
    if (old) {
      engine->SetObjectOldOrientation(collisionId_, rotationAngle_);
    } else {
      engine->SetObjectOrientation(collisionId_, rotationAngle_);
    }
  }
  if (Physics2D::PhysicsEngine* engine = Physics()) engine->SetRigidBodyOrientation(physicsId_, rotationAngle_);
}

void GameObject::SetPosition(const Math::Vector2D& p) {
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

void GameObject::SetDirection(float x, float y) { SetRotationAngle(std::atan2(y, x) * kRadiansToDegrees); }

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
  if (Collision2D::CollisionEngine* engine = Collision()) engine->SetObjectCenter(collisionId_, c);
  Physics2D::PhysicsEngine* physics = Physics();
  if (physics && physicsId_ != 0) {
    Physics2D::MassProperties properties;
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
    const Math::Matrix4x4 turn = Math::TranslationMatrix(pivot.x, pivot.y, 0.0f) * Math::RotationMatrixZ(angleChange) *
                                 Math::TranslationMatrix(-pivot.x, -pivot.y, 0.0f);
    const Math::Vector3D moved = turn * Math::Vector3D(position_.x, position_.y, 0.0f);
    position_ = Math::Vector2D(moved.x, moved.y);
    rotationAngle_ += angleChange;
    TurnEngines(false);
  }
  position_ += displacement;
  MoveEngines(false);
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
  for (auto it = mounts_.begin(); it != mounts_.end(); ++it) {
    if (*it == object) {
      object->mountSupport_ = nullptr;
      mounts_.erase(it);
      return;
    }
  }
}

// ---- Per-frame update and lifetime ---------------------------------------------------------

void GameObject::InternalUpdate(float dt) {
  if (Internal::IsNetworkGame() && networkId_ && !Internal::IsServer()) {
    const Math::Vector2D gap = networkTargetPosition_ - position_;
    if (gap.Length() > 0.0f) position_ += gap * 0.5f;
    const float turn = networkTargetAngle_ - rotationAngle_;
    if (std::fabs(turn) > 0.0f) rotationAngle_ += turn * 0.5f;
    SetRotationAngle(rotationAngle_);
    SetPosition(position_);
    ApplyRenderState(dt);
    return;
  }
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
  if (Internal::ScriptReady(script_)) Internal::CallScriptHook(script_, "Destroy");
  destroyRequested_ = 1;
  if (layer_) layer_->RemoveGameObject(this);
}

void GameObject::ReleaseResources() {
  if (resourcesReleased_) return;
  layer_ = nullptr;
  destroyed_ = 1;
  for (GameObject* mount : mounts_) mount->mountSupport_ = nullptr;
  if (mountSupport_ && mountSupport_ != this) {
    auto& list = mountSupport_->mounts_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == this) {
        list.erase(it);
        mountSupport_ = nullptr;
        break;
      }
    }
  }
  // The id is forgotten with the object: the engine hands the freed slot to
  // the next object added, which a stale id would then move or query.
  if (Collision2D::CollisionEngine* engine = Collision()) engine->RemoveObject(collisionId_);
  collisionId_ = 0;
  Physics2D::PhysicsEngine* physics = Physics();
  if (physics && physicsId_ != 0) {
    physics->RemoveRigidBody(physicsId_);
    physicsId_ = 0;
  }
  Internal::DeleteScript(script_);
  for (Core::Object* object : managedObjects_) delete object;
  managedObjects_.clear();
  managedObjectNames_.clear();
  resourcesReleased_ = 1;
}

// ---- Collision glue ------------------------------------------------------------------------

void GameObject::AddCollision(Collision2D::MainCollisionObject* object, std::uint8_t collisionLayerIndex) {
  if (!object) return;
  Collision2D::CollisionEngine* engine = Collision();
  if (!engine) return;
  // A collision object replaced without being removed would stay in the
  // engine, colliding under this object's name after it is gone.
  if (collisionId_ != 0) engine->RemoveObject(collisionId_);
  object->SetOwner(OwnerOf(this));
  collisionId_ = engine->AddObject(object, collisionLayerIndex, &position_);
}

void GameObject::RemoveCollision() {
  if (Collision2D::CollisionEngine* engine = Collision()) engine->RemoveObject(collisionId_);
  collisionId_ = 0;
}

Collision2D::DynamicObject* GameObject::GetCollisionObject() const { return DynamicObjectOf(collisionId_); }

Collision2D::DynamicObject* GameObject::FindDynamicObject(std::uint32_t collisionId) {
  return DynamicObjectOf(collisionId);
}

Collision2D::TileMap* GameObject::GetTileMapCollisionObject() const { return TileMapOf(collisionId_); }

CollisionResultsHandle GameObject::GetCollisionResults() const {
  Collision2D::CollisionEngine* engine = Collision();
  return CollisionResultsHandle(engine ? engine->GetCollisionResults(collisionId_) : nullptr);
}

bool GameObject::ObjectInCollision() const {
  const CollisionResultsHandle results = GetCollisionResults();
  return !results.IsNull() && results.Get()->HasHits();
}

// ---- Physics glue --------------------------------------------------------------------------

bool GameObject::AddPhysicalProperties(const Physics2D::MassProperties& massProperties, std::uint32_t integratorType) {
  if (physicsId_ != 0) return false;
  Physics2D::PhysicsEngine* engine = Physics();
  if (!engine) return false;
  Core::SmartPtr<Physics2D::RigidBody> body = new (__FILE__, __LINE__) Physics2D::RigidBody(
      massProperties, integratorType, &GameObject::OnRigidBodyUpdate, &GameObject::OnRigidBodyPostCollisionUpdate, this);
  body->SetPosition(position_);
  body->SetOrientation(rotationAngle_);
  physicsId_ = engine->AddRigidBody(body);
  return physicsId_ != 0;
}

bool GameObject::RemovePhysicalProperties() {
  Physics2D::PhysicsEngine* engine = Physics();
  if (!engine || physicsId_ == 0) return false;
  engine->RemoveRigidBody(physicsId_);
  physicsId_ = 0;
  return true;
}

bool GameObject::SetVelocity(const Math::Vector2D& velocity) {
  Physics2D::PhysicsEngine* engine = Physics();
  return engine && engine->SetRigidBodyVelocity(physicsId_, velocity);
}

bool GameObject::GetVelocity(Math::Vector2D& out) const {
  Physics2D::PhysicsEngine* engine = Physics();
  return engine && engine->GetRigidBodyVelocity(physicsId_, out);
}

bool GameObject::SetAngularVelocity(float degreesPerSecond) {
  Physics2D::PhysicsEngine* engine = Physics();
  return engine && engine->SetRigidBodyAngularVelocity(physicsId_, degreesPerSecond);
}

bool GameObject::SetSpeed(float speed) {
  Math::Vector2D velocity;
  if (!GetVelocity(velocity)) return false;
  velocity.Normalize();
  return SetVelocity(velocity * speed);
}

bool GameObject::SetVelocityDirection(float x, float y) {
  Math::Vector2D velocity;
  if (!GetVelocity(velocity)) return false;
  const float speed = velocity.Length();
  Math::Vector2D direction(x, y);
  direction.Normalize();
  return SetVelocity(direction * speed);
}

void GameObject::OnRigidBodyUpdate(Physics2D::RigidBody* body, void* object) {
  if (!body || !object) return;
  auto* self = static_cast<GameObject*>(object);
  self->SetPosition(body->GetPosition());
  self->SetRotationAngle(body->GetOrientation());
}

void GameObject::OnRigidBodyPostCollisionUpdate(Physics2D::RigidBody* body, void* object) {
  if (!body || !object) return;
  auto* self = static_cast<GameObject*>(object);
  self->SetOldPosition(body->GetPosition());
  self->SetOldRotationAngle(body->GetOrientation());
}

void GameObject::RestoreRigidBodyCallbacks(const std::vector<Core::SmartPtr<Physics2D::RigidBody>>& bodies) {
  for (const auto& body : bodies) {
    if (!body) continue;
    body->SetUpdateCallback(&GameObject::OnRigidBodyUpdate);
    body->SetPostCollisionUpdateCallback(&GameObject::OnRigidBodyPostCollisionUpdate);
  }
}

// ---- Saved state ---------------------------------------------------------------------------

void GameObject::DropLinks() {
  mounts_.clear();
  mountSupport_ = nullptr;
  layer_ = nullptr;
  collisionId_ = 0;
  physicsId_ = 0;
}

void GameObject::Save(Core::File& file) {
  SaveGameObjectPart(file);
  SaveScriptPart(file);
}
void GameObject::Load(Core::File& file) {
  LoadGameObjectPart(file);
  LoadScriptPart(file);
}

void GameObject::SaveGameObjectPart(Core::File& file) {
  WriteVector(file, position_);
  WriteVector(file, center_);
  Core::WriteF32(file, rotationAngle_);
  Core::WriteU32(file, static_cast<std::uint32_t>(mounts_.size()));
  for (GameObject* mount : mounts_) file.WriteObject(mount);
  file.WriteObject(mountSupport_);
  file.WriteObject(layer_);
  file << name_;
  Core::WriteF32(file, scale_[0]);
  Core::WriteF32(file, scale_[1]);
  Core::WriteF32(file, opacity_);
  WriteColor(file, color_);
  Core::WriteU8(file, node_->visible);
  Core::WriteF32(file, lifeTime_);
  Core::WriteF32(file, age_);
  Core::WriteF32(file, zOrder_);
  Core::WriteU32(file, id_);
  Core::WriteU32(file, collisionId_);
  Core::WriteU32(file, physicsId_);
  Core::WriteU8(file, destroyed_);
  Core::WriteU8(file, destroyRequested_);
  Core::WriteU8(file, transformationEnabled_);
  Core::WriteU8(file, resourcesReleased_);
  Core::WriteU8(file, scriptEnabled_);
  file << scriptFileName_;
  Core::WriteU8(file, scriptCopied_);
  Core::WriteU8(file, scriptStarted_);
  // Managed objects and the "Save" hook follow only for a running script.
}

void GameObject::LoadGameObjectPart(Core::File& file) {
  GameObjectPart part;
  if (ReadGameObjectPart(file, part)) CommitGameObjectPart(std::move(part));
}

bool GameObject::ReadGameObjectPart(Core::File& file, GameObjectPart& part) {
  part.position = ReadVector(file);
  part.center = ReadVector(file);
  part.rotationAngle = Core::ReadF32(file);
  // Each mount takes at least its one-byte object record.
  const std::uint32_t mountCount = file.ReadCount(1u << 20, 1);
  for (std::uint32_t i = 0; i < mountCount && !file.Failed(); ++i) {
    if (GameObject* mount = file.ReadObjectAs<GameObject>()) part.mounts.push_back(mount);
  }
  part.mountSupport = file.ReadObjectAs<GameObject>();
  part.layer = file.ReadObjectAs<Layer>();
  file >> part.name;
  part.scale[0] = Core::ReadF32(file);
  part.scale[1] = Core::ReadF32(file);
  part.opacity = Core::ReadF32(file);
  part.color = ReadColor(file);
  part.visible = Core::ReadU8(file) != 0;
  part.lifeTime = Core::ReadF32(file);
  part.age = Core::ReadF32(file);
  part.zOrder = Core::ReadF32(file);
  part.id = Core::ReadU32(file);
  part.collisionId = Core::ReadU32(file);
  part.physicsId = Core::ReadU32(file);
  part.destroyed = Core::ReadU8(file);
  part.destroyRequested = Core::ReadU8(file);
  part.transformationEnabled = Core::ReadU8(file);
  part.resourcesReleased = Core::ReadU8(file);
  part.scriptEnabled = Core::ReadU8(file);
  file >> part.scriptFileName;
  part.scriptCopied = Core::ReadU8(file);
  part.scriptStarted = Core::ReadU8(file);
  return !file.Failed();
}

void GameObject::CommitGameObjectPart(GameObjectPart&& part) {
  position_ = part.position;
  center_ = part.center;
  rotationAngle_ = part.rotationAngle;
  mounts_ = std::move(part.mounts);
  mountSupport_ = part.mountSupport;
  layer_ = part.layer;
  name_ = std::move(part.name);
  scale_[0] = part.scale[0];
  scale_[1] = part.scale[1];
  opacity_ = part.opacity;
  color_ = part.color;
  lifeTime_ = part.lifeTime;
  age_ = part.age;
  zOrder_ = part.zOrder;
  id_ = part.id;
  collisionId_ = part.collisionId;
  physicsId_ = part.physicsId;
  destroyed_ = part.destroyed;
  destroyRequested_ = part.destroyRequested;
  transformationEnabled_ = part.transformationEnabled;
  resourcesReleased_ = part.resourcesReleased;
  scriptEnabled_ = part.scriptEnabled;
  scriptFileName_ = std::move(part.scriptFileName);
  scriptCopied_ = part.scriptCopied;
  scriptStarted_ = part.scriptStarted;
  sourceScript_ = nullptr;
  node_->SetVisible(part.visible, true);
}

// ---- Network records -------------------------------------------------------------------------

void GameObject::NetworkSave(Core::File& file) {
  file << name_;
  WriteVector(file, position_);
  WriteVector(file, center_);
  Core::WriteF32(file, rotationAngle_);
  Core::WriteF32(file, scale_[0]);
  Core::WriteF32(file, scale_[1]);
  Core::WriteU8(file, node_->visible);
  Core::WriteF32(file, lifeTime_);
  Core::WriteF32(file, age_);
  Core::WriteF32(file, zOrder_);
  WriteColor(file, color_);
  Core::WriteU32(file, 0);
  Core::WriteU32(file, 0);
  Core::WriteU8(file, networkId_ ? 1 : 0);
  if (networkId_) {
    Core::WriteU32(file, networkId_->GetOwnerPlayerID());
    Core::WriteU32(file, networkId_->GetObjectNumber());
  }
  Core::WriteU8(file, scriptEnabled_);
  file << scriptFileName_;
  Core::WriteU8(file, scriptCopied_);
  Core::WriteU8(file, scriptStarted_);
  // The hook may add its own values through the network file.
  if (scriptEnabled_ && scriptStarted_) CallNetworkHook(file, "NetworkSave");
}

void GameObject::SetNetworkID(NetObjectID* id) { networkId_ = id; }

void GameObject::ChangeNetworkOwner(std::uint32_t ownerPlayerId) {
  if (!networkId_) return;
  networkId_ = new (__FILE__, __LINE__) NetObjectID(ownerPlayerId, networkId_->GetObjectNumber());
}

namespace {

HvxPlayer* NetworkOwner(const NetObjectID* identity) {
  HvxNet* net = Internal::Engines().network;
  if (!identity || !net || !net->IsServer() || !net->IsNetworkGame()) return nullptr;
  return net->QueryPlayerByID(identity->GetOwnerPlayerID());
}

}  // namespace

Input::Keyboard* GameObject::GetNetworkKeyboard() const {
  if (HvxPlayer* owner = NetworkOwner(networkId_.Get())) return owner->GetKeyboard();
  HvxNet* net = Internal::Engines().network;
  return net ? net->GetLocalKeyboard() : Input::Keyboard::GetCurrent();
}

Input::Mouse* GameObject::GetNetworkMouse() const {
  if (HvxPlayer* owner = NetworkOwner(networkId_.Get())) return owner->GetMouse();
  HvxNet* net = Internal::Engines().network;
  return net ? net->GetLocalMouse() : Input::Mouse::GetCurrent();
}

// Records from the network are read whole before anything is applied: a
// short one (the reader gives zeros) must not move the object to the
// origin or blank its name.
void GameObject::NetworkLoad(Core::File& file) {
  Core::String name;
  file >> name;
  const Math::Vector2D position = ReadVector(file);
  const Math::Vector2D center = ReadVector(file);
  const float angle = Core::ReadF32(file);
  const float scaleX = Core::ReadF32(file);
  const float scaleY = Core::ReadF32(file);
  const bool visible = Core::ReadU8(file) != 0;
  const float lifeTime = Core::ReadF32(file);
  const float age = Core::ReadF32(file);
  const float zOrder = Core::ReadF32(file);
  const Math::Color color = ReadColor(file);
  Core::ReadU32(file);
  Core::ReadU32(file);
  const bool hasIdentity = Core::ReadU8(file) == 1;
  std::uint32_t owner = 0;
  std::uint32_t number = 0;
  if (hasIdentity) {
    owner = Core::ReadU32(file);
    number = Core::ReadU32(file);
  }
  // The script fields are read past, never taken: a peer must not choose
  // which script file this program runs. A replica keeps the script of the
  // local object it was cloned from.
  Core::ReadU8(file);
  Core::String peerScript;
  file >> peerScript;
  Core::ReadU8(file);
  Core::ReadU8(file);
  if (file.Failed()) return;

  // Through the setter: a filed object's layer finds it by its name.
  SetName(name);
  position_ = position;
  networkTargetPosition_ = position;
  center_ = center;
  rotationAngle_ = angle;
  networkTargetAngle_ = angle;
  firstSyncPending_ = 1;
  scale_[0] = scaleX;
  scale_[1] = scaleY;
  node_->SetVisible(visible, true);
  lifeTime_ = lifeTime;
  age_ = age;
  zOrder_ = zOrder;
  color_ = color;
  // Replicas follow the network, not the simulation.
  RemovePhysicalProperties();
  if (hasIdentity) networkId_ = new (__FILE__, __LINE__) NetObjectID(owner, number);
  sourceScript_ = nullptr;
  // Only a script this program started itself hears the record.
  if (scriptEnabled_ && scriptStarted_) CallNetworkHook(file, "NetworkLoad");
}

void GameObject::NetworkSyncSend(Core::File& file) {
  file << name_;
  WriteVector(file, position_);
  WriteVector(file, center_);
  Core::WriteF32(file, rotationAngle_);
  Core::WriteF32(file, scale_[0]);
  Core::WriteF32(file, scale_[1]);
  Core::WriteU8(file, node_->visible);
  WriteColor(file, color_);
  Core::WriteU8(file, scriptEnabled_);
  Core::WriteU8(file, scriptStarted_);
  if (scriptEnabled_ && scriptStarted_) {
    file << scriptFileName_;
    CallNetworkHook(file, "NetworkSyncSend");
  }
}

void GameObject::NetworkSyncReceive(Core::File& file) {
  Core::String name;
  file >> name;
  const Math::Vector2D target = ReadVector(file);
  const Math::Vector2D center = ReadVector(file);
  const float targetAngle = Core::ReadF32(file);
  const float scaleX = Core::ReadF32(file);
  const float scaleY = Core::ReadF32(file);
  const bool visible = Core::ReadU8(file) != 0;
  const Math::Color color = ReadColor(file);
  // As in NetworkLoad: the peer's script fields are read past.
  const std::uint8_t enabled = Core::ReadU8(file);
  const std::uint8_t started = Core::ReadU8(file);
  if (enabled && started) {
    Core::String peerScript;
    file >> peerScript;
  }
  if (file.Failed()) return;

  SetName(name);
  networkTargetPosition_ = target;
  center_ = center;
  networkTargetAngle_ = targetAngle;
  if (firstSyncPending_) {
    // The first sync places the replica; later ones only move its target,
    // which the per-frame update closes in on.
    position_ = networkTargetPosition_;
    rotationAngle_ = networkTargetAngle_;
    SetPosition(position_);
    SetRotationAngle(rotationAngle_);
    firstSyncPending_ = 0;
  }
  scale_[0] = scaleX;
  scale_[1] = scaleY;
  node_->SetVisible(visible, true);
  color_ = color;
  if (enabled && started && scriptEnabled_ && scriptStarted_) CallNetworkHook(file, "NetworkSyncReceive");
}

// ---- Collision results -----------------------------------------------------------------------

namespace {

template <class Array>
std::uint32_t UsedOf(const Array& array) {
  return array.Used() > 0 ? static_cast<std::uint32_t>(array.Used()) : 0u;
}

template <class Array>
auto RecordOf(const Array& array, std::uint32_t index) -> decltype(&array[0]) {
  return index < UsedOf(array) ? &array[index] : nullptr;
}

}  // namespace

std::uint32_t CollisionResultsHandle::GetNumberOfCollidedSprites(bool geometric) const {
  if (!results_) return 0;
  return geometric ? UsedOf(results_->geometricHits) : UsedOf(results_->boundingRectangleHits);
}

std::uint32_t CollisionResultsHandle::GetNumberOfCollidedCircles() const {
  return results_ ? UsedOf(results_->staticCircleHits) : 0;
}

std::uint32_t CollisionResultsHandle::GetNumberOfCollidedLineSegments() const {
  return results_ ? UsedOf(results_->staticLineSegmentHits) : 0;
}

std::uint32_t CollisionResultsHandle::GetNumberOfCollidedTileMaps() const {
  return results_ ? UsedOf(results_->tileMapHits) : 0;
}

const Collision2D::DGEO_C* CollisionResultsHandle::GetCollidedSpriteData(std::uint32_t index) const {
  return results_ ? RecordOf(results_->geometricHits, index) : nullptr;
}

const Collision2D::BRECT_C* CollisionResultsHandle::GetCollidedSpriteRectangleData(std::uint32_t index) const {
  return results_ ? RecordOf(results_->boundingRectangleHits, index) : nullptr;
}

const Collision2D::CIR_C* CollisionResultsHandle::GetCollidedCircleData(std::uint32_t index) const {
  return results_ ? RecordOf(results_->staticCircleHits, index) : nullptr;
}

const Collision2D::LNS_C* CollisionResultsHandle::GetCollidedLineSegmentData(std::uint32_t index) const {
  return results_ ? RecordOf(results_->staticLineSegmentHits, index) : nullptr;
}

const Collision2D::TMAP_C* CollisionResultsHandle::GetCollidedTileMapData(std::uint32_t index) const {
  return results_ ? RecordOf(results_->tileMapHits, index) : nullptr;
}

GameObject* CollisionResultsHandle::GetCollidedSprite(std::uint32_t index, bool geometric) const {
  if (!results_) return nullptr;
  std::uint32_t otherId = 0;
  if (geometric) {
    const Collision2D::DGEO_C* hit = GetCollidedSpriteData(index);
    if (!hit) return nullptr;
    otherId = hit->id;
  } else {
    const Collision2D::BRECT_C* hit = GetCollidedSpriteRectangleData(index);
    if (!hit) return nullptr;
    otherId = hit->id;
  }
  Collision2D::DynamicObject* other = DynamicObjectOf(otherId);
  return other ? ObjectOf(other->GetOwner()) : nullptr;
}

bool CollisionResultsHandle::IsCollidedWithSprite(const Core::String& name, bool geometric) const {
  const std::uint32_t count = GetNumberOfCollidedSprites(geometric);
  for (std::uint32_t i = 0; i < count; ++i) {
    GameObject* other = GetCollidedSprite(i, geometric);
    if (other && other->GetName() == name) return true;
  }
  return false;
}

// Whether any geometric hit with another sprite lists a shape of `userId`
// in the given list of its hit record.
template <typename ShapeList>
bool CollisionResultsHandle::AnySpriteShapeHas(ShapeList Collision2D::DGEO_C::*shapes,
                                               std::uint32_t userId) const {
  const std::uint32_t count = GetNumberOfCollidedSprites(true);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ShapeList& list = results_->geometricHits[i].*shapes;
    for (std::uint32_t k = 0; k < UsedOf(list); ++k) {
      if (list[k].userId == userId) return true;
    }
  }
  return false;
}

bool CollisionResultsHandle::IsCollidedWithSpriteLineSegment(std::uint32_t userId) const {
  return AnySpriteShapeHas(&Collision2D::DGEO_C::lineSegments, userId);
}

bool CollisionResultsHandle::IsCollidedWithSpriteCircle(std::uint32_t userId) const {
  return AnySpriteShapeHas(&Collision2D::DGEO_C::circles, userId);
}

bool CollisionResultsHandle::IsCollidedWithLineSegment(std::uint32_t userId) const {
  const std::uint32_t count = GetNumberOfCollidedLineSegments();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (results_->staticLineSegmentHits[i].userId == userId) return true;
  }
  return false;
}

bool CollisionResultsHandle::IsCollidedWithCircle(std::uint32_t userId) const {
  const std::uint32_t count = GetNumberOfCollidedCircles();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (results_->staticCircleHits[i].userId == userId) return true;
  }
  return false;
}

bool CollisionResultsHandle::IsCollidedWithTileMap(const Core::String& name) const {
  const std::uint32_t count = GetNumberOfCollidedTileMaps();
  for (std::uint32_t i = 0; i < count; ++i) {
    Collision2D::TileMap* map = TileMapOf(results_->tileMapHits[i].id);
    GameObject* owner = map ? ObjectOf(map->GetOwner()) : nullptr;
    if (owner && owner->GetName() == name) return true;
  }
  return false;
}

// Scans every stored record, not only the used ones: records past the
// counts hold cleared own-shape ids, which match no real shape.
bool CollisionResultsHandle::MyShapeCollided(bool segments, std::uint32_t myUserId,
                                             const std::uint32_t* otherUserId) const {
  if (!results_) return false;
  auto matches = [&](const Collision2D::ShapeHitRecord& record, bool firstOnly) {
    if (otherUserId && record.userId != *otherUserId) return false;
    const auto& mine = segments ? record.myLineSegmentUserId : record.myCircleUserId;
    std::int32_t n = firstOnly ? 1 : record.numberOfIntersectedPoints;
    if (n > Collision2D::ShapeHitRecord::kMaxPoints) n = Collision2D::ShapeHitRecord::kMaxPoints;
    for (std::int32_t k = 0; k < n; ++k) {
      if (mine[static_cast<std::size_t>(k)] == myUserId) return true;
    }
    return false;
  };
  // Read-only, so that the records read do not count as written.
  const Collision2D::CollisionResults& results = *results_;
  for (std::size_t i = 0; i < results.staticCircleHits.Stored(); ++i) {
    if (matches(results.staticCircleHits[i], false)) return true;
  }
  for (std::size_t i = 0; i < results.staticLineSegmentHits.Stored(); ++i) {
    if (matches(results.staticLineSegmentHits[i], false)) return true;
  }
  for (std::size_t i = 0; i < results.geometricHits.Stored(); ++i) {
    const Collision2D::DGEO_C& hit = results.geometricHits[i];
    for (std::size_t k = 0; k < hit.lineSegments.Stored(); ++k) {
      if (matches(hit.lineSegments[k], true)) return true;
    }
    for (std::size_t k = 0; k < hit.circles.Stored(); ++k) {
      if (matches(hit.circles[k], true)) return true;
    }
  }
  return false;
}

bool CollisionResultsHandle::IsMyLineSegmentCollided(std::uint32_t myUserId) const {
  return MyShapeCollided(true, myUserId, nullptr);
}
bool CollisionResultsHandle::IsMyLineSegmentCollided(std::uint32_t myUserId, std::uint32_t otherUserId) const {
  return MyShapeCollided(true, myUserId, &otherUserId);
}
bool CollisionResultsHandle::IsMyCircleCollided(std::uint32_t myUserId) const {
  return MyShapeCollided(false, myUserId, nullptr);
}
bool CollisionResultsHandle::IsMyCircleCollided(std::uint32_t myUserId, std::uint32_t otherUserId) const {
  return MyShapeCollided(false, myUserId, &otherUserId);
}

}  // namespace Halvex

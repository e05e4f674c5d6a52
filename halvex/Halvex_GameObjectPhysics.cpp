/*
 * Ties a game object to the collision and physics engines through two ids, with 0 meaning none,
 * and answers what the object has hit. A collision id is split into a layer and a code to find the
 * dynamic object or tile map it names, and that object's owner value leads back to a game object.
 * A rigid body is built with two static callbacks that write its pose back through the pose
 * setters. The results handle reads hit records by index, or scans them for a name or a shape's
 * user id.
 */
#include "halvex/Halvex_GameObject.h"

// The collision and physics glue of a game object: its collision object and
// rigid body in the game's engines, and the collision results it reads.

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "halvex/Internal_GameObjectLinks.h"

namespace Halvex {

namespace {

// The collision layer of the game's collision engine that a collision id's
// layer byte names, and the id's code (its kind and slot), or null.
Collision2D::CollisionLayer* CollisionLayerOf(std::uint32_t id, std::uint32_t& code) {
  Collision2D::CollisionEngine* engine = Internal::GameCollision();
  if (!engine) return nullptr;
  std::uint8_t layerIndex, z;
  Collision2D::SplitCollisionId(id, code, layerIndex, z);
  return engine->GetLayer(layerIndex);
}

// The dynamic object (or tile map) a collision id names.
Collision2D::DynamicObject* DynamicObjectOf(std::uint32_t id) {
  std::uint32_t code = 0;
  Collision2D::CollisionLayer* layer = CollisionLayerOf(id, code);
  // Slots are the distance above the base, so kDynamicObjectBase + 3 is slot 3, and the base
  // itself names nothing. Lower codes belong to other kinds of object and must not reach the
  // subtraction, which would wrap round as unsigned.
  if (!layer || code <= Collision2D::kDynamicObjectBase) return nullptr;
  return layer->GetDynamicObject(code - Collision2D::kDynamicObjectBase);
}

Collision2D::TileMap* TileMapOf(std::uint32_t id) {
  std::uint32_t code = 0;
  Collision2D::CollisionLayer* layer = CollisionLayerOf(id, code);
  // Tile map codes lie strictly between the two bases, so the id of a dynamic object gives null
  // here, just as a tile map's id does in DynamicObjectOf.
  if (!layer || code <= Collision2D::kTileMapBase || code >= Collision2D::kDynamicObjectBase) return nullptr;
  return layer->GetTileMap(code - Collision2D::kTileMapBase);
}

}  // namespace

// ---- Collision glue ------------------------------------------------------------------------

void GameObject::AddCollision(Collision2D::MainCollisionObject* object, std::uint8_t collisionLayerIndex) {
  if (!object) return;
  Collision2D::CollisionEngine* engine = Internal::GameCollision();
  if (!engine) return;
  // A collision object replaced without being removed would stay in the
  // engine, colliding under this object's name after it is gone.
  if (collisionId_ != 0) engine->RemoveObject(collisionId_);
  // The owner value is set before the object enters the engine, as GetCollidedSprite and
  // IsCollidedWithTileMap use it to get from a hit to a game object.
  object->SetOwner(Internal::OwnerValueOf(this));
  collisionId_ = engine->AddObject(object, collisionLayerIndex, &position_);
}

// The id is cleared even without an engine, so that no later lookup goes by a stale one.
void GameObject::RemoveCollision() {
  if (Collision2D::CollisionEngine* engine = Internal::GameCollision()) engine->RemoveObject(collisionId_);
  collisionId_ = 0;
}

Collision2D::DynamicObject* GameObject::GetCollisionObject() const { return DynamicObjectOf(collisionId_); }

Collision2D::DynamicObject* GameObject::FindDynamicObject(std::uint32_t collisionId) {
  return DynamicObjectOf(collisionId);
}

Collision2D::TileMap* GameObject::GetTileMapCollisionObject() const { return TileMapOf(collisionId_); }

CollisionResultsHandle GameObject::GetCollisionResults() const {
  Collision2D::CollisionEngine* engine = Internal::GameCollision();
  return CollisionResultsHandle(engine ? engine->GetCollisionResults(collisionId_) : nullptr);
}

bool GameObject::ObjectInCollision() const {
  const CollisionResultsHandle results = GetCollisionResults();
  return !results.IsNull() && results.Get()->HasHits();
}

// ---- Physics glue --------------------------------------------------------------------------

bool GameObject::AddPhysicalProperties(const Physics2D::MassProperties& massProperties, std::uint32_t integratorType) {
  // An object has one body at a time: a second call fails and leaves the first body as it was.
  // Call RemovePhysicalProperties before giving it a new one.
  if (physicsId_ != 0) return false;
  Physics2D::PhysicsEngine* engine = Internal::GamePhysics();
  if (!engine) return false;
  // The body carries this object as the plain pointer that both callbacks cast back, so it must
  // not call them once the object is gone.
  Core::SmartPtr<Physics2D::RigidBody> body = new (__FILE__, __LINE__) Physics2D::RigidBody(
      massProperties, integratorType, &GameObject::OnRigidBodyUpdate, &GameObject::OnRigidBodyPostCollisionUpdate, this);
  body->SetPosition(position_);
  body->SetOrientation(rotationAngle_);
  physicsId_ = engine->AddRigidBody(body);
  return physicsId_ != 0;
}

bool GameObject::RemovePhysicalProperties() {
  Physics2D::PhysicsEngine* engine = Internal::GamePhysics();
  if (!engine || physicsId_ == 0) return false;
  engine->RemoveRigidBody(physicsId_);
  physicsId_ = 0;
  return true;
}

bool GameObject::SetVelocity(const Math::Vector2D& velocity) {
  Physics2D::PhysicsEngine* engine = Internal::GamePhysics();
  return engine && engine->SetRigidBodyVelocity(physicsId_, velocity);
}

bool GameObject::GetVelocity(Math::Vector2D& out) const {
  Physics2D::PhysicsEngine* engine = Internal::GamePhysics();
  return engine && engine->GetRigidBodyVelocity(physicsId_, out);
}

bool GameObject::SetAngularVelocity(float degreesPerSecond) {
  Physics2D::PhysicsEngine* engine = Internal::GamePhysics();
  return engine && engine->SetRigidBodyAngularVelocity(physicsId_, degreesPerSecond);
}

// Keeps the direction and replaces the length: a velocity of (3, 4) normalizes to (0.6, 0.8), and
// a speed of 10 makes it (6, 8). A negative speed turns the motion round.
bool GameObject::SetSpeed(float speed) {
  Math::Vector2D velocity;
  if (!GetVelocity(velocity)) return false;
  velocity.Normalize();
  return SetVelocity(velocity * speed);
}

// Keeps the speed and replaces the direction, whose own length does not matter: with a velocity of
// (3, 4) the speed is 5, and a direction of (0, 2) gives (0, 5).
bool GameObject::SetVelocityDirection(float x, float y) {
  Math::Vector2D velocity;
  if (!GetVelocity(velocity)) return false;
  const float speed = velocity.Length();
  Math::Vector2D direction(x, y);
  direction.Normalize();
  return SetVelocity(direction * speed);
}

// Position goes first, so that the mounts turn about the new place when the angle follows. The
// setters also move the collision object and pass the same pose back to the physics engine.
void GameObject::OnRigidBodyUpdate(Physics2D::RigidBody* body, void* object) {
  if (!body || !object) return;
  auto* self = static_cast<GameObject*>(object);
  self->SetPosition(body->GetPosition());
  self->SetRotationAngle(body->GetOrientation());
}

// Uses the setters for the old pose: the object and its mounts still move, but the collision
// engine gets this object's pose through its old-position and old-orientation calls.
void GameObject::OnRigidBodyPostCollisionUpdate(Physics2D::RigidBody* body, void* object) {
  if (!body || !object) return;
  auto* self = static_cast<GameObject*>(object);
  self->SetOldPosition(body->GetPosition());
  self->SetOldRotationAngle(body->GetOrientation());
}

// Only the two functions are set again; the object pointer they will be called with is not
// touched, so it has to be right already. Null entries are skipped.
void GameObject::RestoreRigidBodyCallbacks(const std::vector<Core::SmartPtr<Physics2D::RigidBody>>& bodies) {
  for (const auto& body : bodies) {
    if (!body) continue;
    body->SetUpdateCallback(&GameObject::OnRigidBodyUpdate);
    body->SetPostCollisionUpdateCallback(&GameObject::OnRigidBodyPostCollisionUpdate);
  }
}

// ---- Collision results -----------------------------------------------------------------------

namespace {

// A negative count becomes 0 before the cast; as unsigned, -1 would read as 4294967295 and let
// nearly every index through RecordOf.
template <class Array>
std::uint32_t UsedOf(const Array& array) {
  return array.Used() > 0 ? static_cast<std::uint32_t>(array.Used()) : 0u;
}

// Null for an index past the used records, even where the array stores more: with 3 used, index 2
// gives a record and index 3 gives null.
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

// Goes from the hit record to the other object's collision id, from there to its dynamic object,
// and by the owner value to the game object. Null can therefore also mean a valid index whose id
// or owner leads nowhere, so callers must test each result.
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
  return other ? Internal::GameObjectOf(other->GetOwner()) : nullptr;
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
  // The count is 0 for null results, so the loop never reads through a null pointer. Only
  // geometric hits are searched, as their records hold the lists of shapes.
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
    GameObject* owner = map ? Internal::GameObjectOf(map->GetOwner()) : nullptr;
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
    // Static hits look at one own-shape id for each intersection point, sprite hits at the first
    // alone: with 2 points a static record is checked in slots 0 and 1, a sprite's in slot 0,
    // which is read whatever its count says.
    std::int32_t n = firstOnly ? 1 : record.numberOfIntersectedPoints;
    // The limit keeps a larger count from driving the loop past the stored ids; a count of 0 or
    // less checks nothing.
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
// The other id is compared in static and sprite records alike, so if both use the same number,
// either one matches.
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

/*
 * Implements the forces that act on a body and the set of slots that holds them for one owner.
 * UpdateForces calls Update on each held force, which ages it, moves its point of application
 * along with the body and lets the derived class evaluate force and torque; the results are added
 * to the caller's sums. A slot's index is the id handed out by AddForce, and freed ids are reused.
 * After Load, AttachLoaded has to run to give the forces their body again.
 */
#include "physics2d/Physics2D_Force.h"

#include <atomic>
#include <unordered_set>

#include "core/Core_File.h"
#include "core/Core_Memory.h"
#include "physics2d/Internal_Stream.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Physics2D {

HVX_REGISTER_CLASS(ConstantForce, "Physics2D::ConstantForce")
HVX_REGISTER_CLASS(GravityForce, "Physics2D::GravityForce")
HVX_REGISTER_CLASS(DragForce, "Physics2D::DragForce")

// Force

Force::Force() : Force(Math::Vector2D(), Math::Vector2D(), 0.0f) {}

Force::Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive)
    : position_(position),
      vector_(vector),
      body_(nullptr),
      time_(0.0f),
      timeToLive_(timeToLive),
      evaluatedTorque_(0.0f) {}

// A copy belongs to no body and starts with no evaluated torque, but it keeps its age: a force
// copied 2 seconds into a life of 5 has 3 left.
Force::Force(const Force& other)
    : Core::Object(other),
      position_(other.position_),
      vector_(other.vector_),
      body_(nullptr),
      time_(other.time_),
      timeToLive_(other.timeToLive_),
      evaluatedTorque_(0.0f) {}

// The world position is converted to body coordinates once, with the matrix at the time of
// attaching; from then on the point travels and turns with the body.
void Force::Initialize(RigidBody* body) {
  body_ = body;
  localPosition_ = body ? body->GetInverseMatrix() * position_ : position_;
}

bool Force::Update(float dt) {
  time_ = time_ + dt;
  if (body_) {
    // The point and its arm are refreshed before Evaluate because a force applied off centre
    // derives its torque from the arm.
    position_ = body_->GetMatrix() * localPosition_;
    arm_ = position_ - body_->GetCenterOfMass();
  }
  Evaluate(dt);
  // A life of zero or less never ends. The step that reaches the limit has already been evaluated:
  // with dt 0.5 and a life of 1.0, the second call returns false, yet its force still counts.
  return timeToLive_ <= 0.0f || time_ < timeToLive_;
}

void Force::Save(Core::File& file) {
  Math::WriteVector2D(file, position_);
  Math::WriteVector2D(file, vector_);
  Math::WriteVector2D(file, localPosition_);
  Math::WriteVector2D(file, arm_);
  Core::WriteF32(file, time_);
  Core::WriteF32(file, timeToLive_);
  Math::WriteVector2D(file, evaluatedForce_);
  Core::WriteF32(file, evaluatedTorque_);
}

void Force::Load(Core::File& file) {
  position_ = Math::ReadVector2D(file);
  vector_ = Math::ReadVector2D(file);
  localPosition_ = Math::ReadVector2D(file);
  arm_ = Math::ReadVector2D(file);
  time_ = Core::ReadF32(file);
  timeToLive_ = Core::ReadF32(file);
  evaluatedForce_ = Math::ReadVector2D(file);
  evaluatedTorque_ = Core::ReadF32(file);
}

// ConstantForce

ConstantForce::ConstantForce() : mode_(0) {}

ConstantForce::ConstantForce(const Math::Vector2D& position, const Math::Vector2D& vector,
                             float timeToLive, std::uint32_t mode)
    : Force(position, vector, timeToLive), mode_(mode) {}

ConstantForce::ConstantForce(const ConstantForce& other) : Force(other), mode_(other.mode_) {}

Core::Object* ConstantForce::Clone() const { return HVX_NEW ConstantForce(*this); }

// Mode 0 applies the vector without torque, mode 1 takes its x as a pure torque, and mode 2
// applies it at the point, so an arm of (2, 0) with vector (0, 3) gives a torque of 6. Other modes
// leave the previously evaluated values in place.
void ConstantForce::Evaluate(float) {
  switch (mode_) {
    case 0:
      evaluatedForce_ = vector_;
      evaluatedTorque_ = 0.0f;
      break;
    case 1:
      evaluatedForce_ = Math::Vector2D(0.0f, 0.0f);
      evaluatedTorque_ = vector_.x;
      break;
    case 2:
      evaluatedForce_ = vector_;
      evaluatedTorque_ = arm_.x * vector_.y - arm_.y * vector_.x;
      break;
    default:
      break;
  }
}

// GravityForce

GravityForce::GravityForce() : GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f) {}

GravityForce::GravityForce(const Math::Vector2D& direction, float magnitude)
    : direction_(direction), magnitude_(magnitude) {
  direction_.Normalize();
}

GravityForce::GravityForce(const GravityForce& other)
    : Force(other), direction_(other.direction_), magnitude_(other.magnitude_) {}

Core::Object* GravityForce::Clone() const { return HVX_NEW GravityForce(*this); }

void GravityForce::Evaluate(float) {
  if (!body_) return;
  const float mass = body_->GetMassProperties().mass;
  // Scaling by mass makes the magnitude an acceleration, the same for light and heavy bodies: mass
  // 2 with the default direction and 9.8 gives (0, -19.6).
  evaluatedForce_ = Math::Vector2D(mass * direction_.x * magnitude_, mass * direction_.y * magnitude_);
  evaluatedTorque_ = 0.0f;
}

void GravityForce::Save(Core::File& file) {
  Force::Save(file);
  Math::WriteVector2D(file, direction_);
  Core::WriteF32(file, magnitude_);
}

void GravityForce::Load(Core::File& file) {
  Force::Load(file);
  direction_ = Math::ReadVector2D(file);
  magnitude_ = Core::ReadF32(file);
}

// DragForce

DragForce::DragForce() : linearCoefficient_(0.0f), angularCoefficient_(0.0f) {}

DragForce::DragForce(float linearCoefficient, float angularCoefficient)
    : linearCoefficient_(linearCoefficient), angularCoefficient_(angularCoefficient) {}

DragForce::DragForce(const DragForce& other)
    : Force(other),
      linearCoefficient_(other.linearCoefficient_),
      angularCoefficient_(other.angularCoefficient_) {}

Core::Object* DragForce::Clone() const { return HVX_NEW DragForce(*this); }

void DragForce::Evaluate(float) {
  if (!body_) return;
  // Both terms oppose the current motion and grow in proportion to it, so a body at rest gets
  // none.
  evaluatedForce_ = -body_->GetVelocity() * linearCoefficient_;
  evaluatedTorque_ = -body_->GetAngularVelocity() * angularCoefficient_;
}

void DragForce::Save(Core::File& file) {
  Force::Save(file);
  Core::WriteF32(file, linearCoefficient_);
  Core::WriteF32(file, angularCoefficient_);
}

void DragForce::Load(Core::File& file) {
  Force::Load(file);
  linearCoefficient_ = Core::ReadF32(file);
  angularCoefficient_ = Core::ReadF32(file);
}

// Forces

Forces::~Forces() {
  for (auto& slot : forces_) Release(slot);
}

namespace {
std::atomic<Forces::ScriptPusher> scriptPusher{nullptr};
}

void Forces::SetScriptPusher(ScriptPusher pusher) { scriptPusher.store(pusher, std::memory_order_release); }

int Forces::PushToScript(lua_State* state) const {
  // The pointer is loaded once into a local, so the null test and the call use the same function
  // even if another thread replaces it in between. Without a pusher, nothing is pushed and the
  // count is 0.
  ScriptPusher pusher = scriptPusher.load(std::memory_order_acquire);
  return pusher ? pusher(state, *this) : 0;
}

// A force that leaves its body must not keep pointing at it: the same force
// object may still sit in another body's set and outlive this one.
void Forces::Release(Core::SmartPtr<Force>& slot) {
  // The owner test matters when the force was added to another body's set later: its pointer then
  // names that body and has to stay.
  if (slot && slot->GetBody() == owner_) slot->Attach(nullptr);
  slot.Reset();
}

std::uint32_t Forces::AddForce(const Core::SmartPtr<Force>& force) {
  if (!force) return kNoForce;
  force->Initialize(owner_);
  if (!freeIds_.empty()) {
    // The id freed last is reused first: after freeing 1 and then 3, the next force gets 3. An id
    // kept after its force is gone may therefore name a different force.
    const std::uint32_t id = freeIds_.back();
    freeIds_.pop_back();
    forces_[id] = force;
    return id;
  }
  forces_.push_back(force);
  return static_cast<std::uint32_t>(forces_.size() - 1);
}

bool Forces::RemoveForce(std::uint32_t id) {
  // Refusing an empty slot keeps an id from entering the free list twice, which would hand the
  // same slot to two forces.
  if (id >= forces_.size() || !forces_[id]) return false;
  Release(forces_[id]);
  freeIds_.push_back(id);
  return true;
}

bool Forces::RemoveAllForces() {
  for (std::size_t i = 0; i < forces_.size(); ++i) {
    // Slots that are already empty have their ids in the free list, so they are skipped.
    if (!forces_[i]) continue;
    Release(forces_[i]);
    freeIds_.push_back(static_cast<std::uint32_t>(i));
  }
  return true;
}

void Forces::UpdateForces(float dt, Math::Vector2D& forceSum, float& torqueSum) {
  for (std::size_t i = 0; i < forces_.size(); ++i) {
    Force* force = forces_[i].Get();
    if (!force) continue;
    const bool alive = force->Update(dt);
    forceSum += force->GetEvaluatedForce();
    torqueSum += force->GetEvaluatedTorque();
    // Removal comes after the sums, so an expiring force still contributes its last step. It only
    // empties the slot, so the loop's indices stay valid.
    if (!alive) RemoveForce(static_cast<std::uint32_t>(i));
  }
}

void Forces::Save(Core::File& file) {
  Core::WriteU32(file, static_cast<std::uint32_t>(freeIds_.size()));
  for (auto it = freeIds_.rbegin(); it != freeIds_.rend(); ++it) Core::WriteU32(file, *it);
  Core::WriteU32(file, static_cast<std::uint32_t>(forces_.size()));
  // Empty slots are written too, so each force keeps its id across a save.
  for (auto& force : forces_) file.WriteObject(force.Get());
}

void Forces::Load(Core::File& file) {
  const std::uint32_t freeCount = file.ReadCount(Internal::kMaxForces, 4);
  std::vector<std::uint32_t> stored(freeCount);
  for (auto& id : stored) id = Core::ReadU32(file);
  const std::uint32_t slotCount = file.ReadCount(Internal::kMaxForces, 1);
  // Everything is read into locals and checked before the members change, so a failed load leaves
  // the current set as it was.
  std::vector<Core::SmartPtr<Force>> slots(slotCount);
  for (auto& slot : slots) {
    if (file.Failed()) break;
    slot = file.ReadObjectAs<Force>();
  }
  if (file.Failed()) return;

  // A free id must name an empty slot, once; a force must not sit in two
  // slots or already belong to another body.
  std::vector<bool> seen(slotCount, false);
  for (std::uint32_t id : stored) {
    if (id >= slotCount || slots[id] || seen[id]) {
      file.SetFailed();
      return;
    }
    seen[id] = true;
  }
  std::unordered_set<const Force*> distinct;
  for (const auto& slot : slots) {
    if (!slot) continue;
    if (slot->GetBody() != nullptr || !distinct.insert(slot.Get()).second) {
      file.SetFailed();
      return;
    }
  }

  for (auto& slot : forces_) Release(slot);
  forces_ = std::move(slots);
  freeIds_.clear();
  // The record lists the queue from back to front; taking the list from its
  // end restores the queue in its saved order.
  while (!stored.empty()) {
    // A queue of 1, 3 is saved as 3, 1; taking 1 and then 3 from the end rebuilds 1, 3, so the
    // next AddForce picks the same id as before the save.
    freeIds_.push_back(stored.back());
    stored.pop_back();
  }
}

// Load accepts only forces without a body, so this step links them to the owner. Initialize would
// instead derive localPosition_ anew from the body's present matrix, replacing the loaded value.
void Forces::AttachLoaded() {
  for (auto& force : forces_) {
    if (force) force->Attach(owner_);
  }
}

}  // namespace Physics2D

#include "physics2d/Physics2D_PhysicsEngine.h"

#include <algorithm>
#include <stdexcept>

#include "core/Core_Memory.h"
#include "physics2d/Physics2D_JointAngularMotor.h"
#include "physics2d/Physics2D_JointFixed.h"
#include "physics2d/Physics2D_JointNail.h"
#include "physics2d/Physics2D_JointSlider.h"

namespace Physics2D {

HVX_REGISTER_CLASS(PhysicsEngine, "Physics2D::PhysicsEngine")

float PhysicsEngine::maximumSimulationStep_ = 0.02f;
float PhysicsEngine::scale_ = 1.0f;
float PhysicsEngine::epsilon_ = 1e-10f;
float PhysicsEngine::plusInfinity_ = 3.4028235e38f;
float PhysicsEngine::simulationStep_ = 0.0f;
float PhysicsEngine::simulationInverseStep_ = 0.0f;
RigidBody* PhysicsEngine::staticBodyOfProgram_ = nullptr;

namespace {

// Stamps are program-wide so that a body shared by two engines is never
// taken as gathered by a stale stamp of the other.
std::uint32_t NextStamp() {
  static std::uint32_t stamp = 0;
  return ++stamp;
}

// Every class of the library must stay linked in with its registration, or
// streams naming it could not be read: the engine references them all.
void KeepRegistrations() {
  static const bool done = [] {
    ODESolverEuler::GetRegistration();
    ODESolverHeun::GetRegistration();
    ODESolverRungeKuttaN4::GetRegistration();
    ConstantForce::GetRegistration();
    GravityForce::GetRegistration();
    DragForce::GetRegistration();
    RigidBody::GetRegistration();
    Contact::GetRegistration();
    JointNail::GetRegistration();
    JointHinge::GetRegistration();
    JointSpring::GetRegistration();
    JointSlider::GetRegistration();
    JointFixed::GetRegistration();
    JointAngularMotor::GetRegistration();
    return true;
  }();
  (void)done;
}

template <class T>
bool Contains(const std::vector<Core::SmartPtr<T>>& list, const T* item) {
  for (const auto& entry : list) {
    if (entry.Get() == item) return true;
  }
  return false;
}

}  // namespace

PhysicsEngine::PhysicsEngine()
    : contactListUpdate_(nullptr),
      contactListUpdateData_(nullptr),
      keptContactLimit_(500),
      keptPerContactLimit_(25),
      keptContactTravel_(kDefaultKeptContactTravel),
      solveStamp_(0),
      touchStamp_(0),
      replacedStaticBody_(staticBodyOfProgram_) {
  KeepRegistrations();
  plusInfinity_ = 3.4028235e38f;
  staticBody_ = HVX_NEW RigidBody(MassProperties(0.0f, 0.0f, Math::Vector2D()), RigidBody::kEuler, nullptr,
                                  nullptr, nullptr);
  staticBodyOfProgram_ = staticBody_.Get();
}

// The program-wide static body must not outlive the engine that owns it.
PhysicsEngine::~PhysicsEngine() {
  if (staticBodyOfProgram_ == staticBody_.Get()) staticBodyOfProgram_ = nullptr;
  for (auto& body : solveBodies_) body->SetAccumulator(nullptr);
}

// Settings

void PhysicsEngine::SetMaximumSimulationStep(float step) {
  if (step > 0.0f) maximumSimulationStep_ = step;
}

void PhysicsEngine::SetScale(float scale) {
  if (scale != 0.0f && scale == scale) scale_ = scale;
}

void PhysicsEngine::SetAccuracy(std::uint32_t iterations) {
  solver_.SetIterations(std::max<std::uint32_t>(iterations, 10));
}

// Bodies

RigidBody* PhysicsEngine::FindBody(std::uint32_t id) const {
  if (id == 0 || id > bodies_.size()) return nullptr;
  return bodies_[id - 1].Get();
}

RigidBody* PhysicsEngine::BodyOrStatic(std::uint32_t id) const {
  RigidBody* body = FindBody(id);
  return body ? body : staticBody_.Get();
}

std::uint32_t PhysicsEngine::AddRigidBody(const Core::SmartPtr<RigidBody>& body) {
  if (!body) return 0;
  body->UpdateTransform(false);
  if (!freeIds_.empty()) {
    const std::uint32_t id = freeIds_.back();
    freeIds_.pop_back();
    bodies_[id - 1] = body;
    return id;
  }
  bodies_.push_back(body);
  return static_cast<std::uint32_t>(bodies_.size());
}

std::uint32_t PhysicsEngine::CloneRigidBody(std::uint32_t id, void* data) {
  RigidBody* source = FindBody(id);
  if (!source) return 0;
  return AddRigidBody(Core::SmartPtr<RigidBody>(HVX_NEW RigidBody(*source, data)));
}

bool PhysicsEngine::RemoveRigidBody(std::uint32_t id) {
  RigidBody* body = FindBody(id);
  if (!body) return false;
  Core::SmartPtr<RigidBody> keep(body);  // alive until the joints are re-attached
  bodies_[id - 1].Reset();
  for (auto& joint : joints_) {
    if (joint->GetBody1() == body) {
      joint->SetBody1(staticBody_);
      joint->Prepare(GetStepContext());
    } else if (joint->GetBody2() == body) {
      joint->SetBody2(staticBody_);
      joint->Prepare(GetStepContext());
    }
  }
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [body](const Core::SmartPtr<Contact>& c) {
                                   return c->GetBody1() == body || c->GetBody2() == body;
                                 }),
                  contacts_.end());
  freeIds_.push_back(id);
  return true;
}

Core::SmartPtr<RigidBody> PhysicsEngine::GetRigidBody(std::uint32_t id) const {
  return Core::SmartPtr<RigidBody>(FindBody(id));
}

bool PhysicsEngine::SetMassProperties(std::uint32_t id, const MassProperties& massProperties) {
  RigidBody* body = FindBody(id);
  if (!body) return false;
  body->SetMassProperties(massProperties);
  return true;
}

bool PhysicsEngine::GetMassProperties(std::uint32_t id, MassProperties& out) const {
  const RigidBody* body = FindBody(id);
  if (!body) return false;
  const MassProperties& m = body->GetMassProperties();
  out.mass = m.mass;
  out.inverseMass = m.inverseMass;
  out.inertia = m.inertia;
  out.inverseInertia = m.inverseInertia;
  out.centerOfMass = m.centerOfMass;
  return true;
}

bool PhysicsEngine::SetRigidBodyPosition(std::uint32_t id, const Math::Vector2D& point) {
  RigidBody* body = FindBody(id);
  if (!body) return false;
  body->SetPosition(point);
  return true;
}

bool PhysicsEngine::SetRigidBodyOrientation(std::uint32_t id, float degrees) {
  RigidBody* body = FindBody(id);
  if (!body) return false;
  body->SetOrientation(degrees);
  return true;
}

bool PhysicsEngine::SetRigidBodyVelocity(std::uint32_t id, const Math::Vector2D& velocity) {
  RigidBody* body = FindBody(id);
  if (!body) return false;
  body->SetVelocity(velocity * scale_);
  return true;
}

bool PhysicsEngine::GetRigidBodyVelocity(std::uint32_t id, Math::Vector2D& out) const {
  const RigidBody* body = FindBody(id);
  if (!body) return false;
  out = body->GetVelocity() / scale_;
  return true;
}

bool PhysicsEngine::SetRigidBodyAngularVelocity(std::uint32_t id, float degreesPerSecond) {
  RigidBody* body = FindBody(id);
  if (!body) return false;
  body->SetAngularVelocity(degreesPerSecond);
  return true;
}

bool PhysicsEngine::GetRigidBodyAngularVelocity(std::uint32_t id, float& out) const {
  const RigidBody* body = FindBody(id);
  if (!body) return false;
  out = body->GetAngularVelocity();
  return true;
}

bool PhysicsEngine::GetRigidBodyCenterOfMass(std::uint32_t id, Math::Vector2D& out) const {
  const RigidBody* body = FindBody(id);
  if (!body) return false;
  out = body->GetCenterOfMass();
  return true;
}

bool PhysicsEngine::AddRigidBodyForce(std::uint32_t id, const Core::SmartPtr<Force>& force, std::uint32_t& forceId) {
  RigidBody* body = FindBody(id);
  if (!body || !force) return false;
  forceId = body->AddForce(force);
  return true;
}

bool PhysicsEngine::RemoveRigidBodyForce(std::uint32_t id, std::uint32_t forceId) {
  RigidBody* body = FindBody(id);
  return body ? body->RemoveForce(forceId) : false;
}

bool PhysicsEngine::RemoveAllRigidBodyForces(std::uint32_t id) {
  RigidBody* body = FindBody(id);
  return body ? body->RemoveAllForces() : false;
}

// Constraints

Core::SmartPtr<Joint> PhysicsEngine::AddJoint(std::uint32_t id1, std::uint32_t id2,
                                              const Core::SmartPtr<Joint>& joint) {
  if (!joint) return nullptr;
  RigidBody* first = BodyOrStatic(id1);
  RigidBody* second = BodyOrStatic(id2);
  if (first == staticBody_.Get() && second == staticBody_.Get()) return nullptr;
  joint->SetBody1(first);
  joint->SetBody2(second);
  first->UpdateTransform(false);
  second->UpdateTransform(false);
  joint->Prepare(GetStepContext());
  joints_.push_back(joint);
  return joint;
}

Core::SmartPtr<Contact> PhysicsEngine::AddContact(std::uint32_t id1, std::uint32_t id2,
                                                  const Core::SmartPtr<Contact>& contact) {
  if (!contact) return nullptr;
  RigidBody* first = FindBody(id1);
  RigidBody* second = FindBody(id2);
  if (!first && !second) return nullptr;
  if (!first) {
    first = staticBody_.Get();
    contact->SetAnchor1(Math::Vector2D());
  }
  if (!second) {
    second = staticBody_.Get();
    contact->SetAnchor2(Math::Vector2D());
  }
  contact->SetBody1(first);
  contact->SetBody2(second);
  contact->Prepare(GetStepContext());
  contacts_.push_back(contact);
  return contact;
}

void PhysicsEngine::RemoveJoint(Joint* joint) {
  auto it = std::find_if(joints_.begin(), joints_.end(),
                         [joint](const Core::SmartPtr<Joint>& entry) { return entry.Get() == joint; });
  if (it != joints_.end()) joints_.erase(it);
}

void PhysicsEngine::RemoveContact(Contact* contact) {
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [contact](const Core::SmartPtr<Contact>& entry) { return entry.Get() == contact; }),
                  contacts_.end());
}

// Stepping

// The inverse is 0 when dt is 0, whatever the maximum step: the test is on
// dt, not on the step.
void PhysicsEngine::SetStepAndInverse(float dt) {
  simulationStep_ = dt;
  if (maximumSimulationStep_ < dt) simulationStep_ = maximumSimulationStep_;
  simulationInverseStep_ = dt == 0.0f ? 0.0f : 1.0f / simulationStep_;
}

void PhysicsEngine::CollectVelocityConstraints() {
  solveConstraints_.clear();
  for (const auto& joint : joints_) {
    if (joint->IsSolvable()) solveConstraints_.push_back(joint);
  }
  for (const auto& contact : contacts_) {
    if (contact->IsSolvable()) solveConstraints_.emplace_back(contact.Get());
  }
}

void PhysicsEngine::Touch(RigidBody* body) {
  if (body->touchStamp == touchStamp_) return;
  body->touchStamp = touchStamp_;
  touchedBodies_.push_back(body);
}

// Joints take part in the post-collision solve only through bodies that
// this frame's contacts touched, directly or through other joints.
void PhysicsEngine::CollectPostCollisionConstraints() {
  touchedBodies_.clear();
  solveConstraints_.clear();
  touchStamp_ = NextStamp();
  for (const auto& contact : contacts_) {
    if (!contact->IsSolvable()) continue;
    Touch(contact->GetBody1());
    Touch(contact->GetBody2());
    solveConstraints_.emplace_back(contact.Get());
  }
  jointGathered_.assign(joints_.size(), 0);
  bool added = true;
  while (added) {
    added = false;
    for (std::size_t j = 0; j < joints_.size() && !added; ++j) {
      Joint* joint = joints_[j].Get();
      if (!joint->IsSolvable()) continue;
      RigidBody* first = joint->GetBody1();
      RigidBody* second = joint->GetBody2();
      const bool firstTouched = first->touchStamp == touchStamp_;
      const bool secondTouched = second->touchStamp == touchStamp_;
      if (!firstTouched && !secondTouched) continue;
      if (!jointGathered_[j]) {
        jointGathered_[j] = 1;
        solveConstraints_.push_back(joints_[j]);
      }
      if (!firstTouched || !secondTouched) {
        Touch(firstTouched ? second : first);
        added = true;  // start the pass over the joints again
      }
    }
  }
}

void PhysicsEngine::CollectBodies() {
  solveBodies_.clear();
  solveStamp_ = NextStamp();
  for (const auto& constraint : solveConstraints_) {
    for (RigidBody* body : {constraint->GetBody1(), constraint->GetBody2()}) {
      if (body->gatherStamp == solveStamp_) continue;
      body->gatherStamp = solveStamp_;
      solveBodies_.emplace_back(body);
    }
  }
}

std::uint32_t PhysicsEngine::CountRows() {
  std::uint64_t rows = 0;
  for (const auto& constraint : solveConstraints_) rows += constraint->CountActiveRows();
  if (rows > 0xFFFFFFFFu) throw std::length_error("too many constraint rows");
  return static_cast<std::uint32_t>(rows);
}

void PhysicsEngine::AssignRowRecords() {
  std::uint32_t g = 0;
  for (const auto& constraint : solveConstraints_) {
    const std::uint32_t active = constraint->GetActiveRowCount();
    for (std::uint32_t k = 0; k < active; ++k) {
      ConstraintRow& row = solver_.GetRow(g + k);
      row.firstBody = constraint->GetBody1();
      row.secondBody = constraint->GetBody2();
      row.frictionRow = -1;
    }
    g += active;
  }
}

void PhysicsEngine::BuildRows() {
  const StepContext step = GetStepContext();
  std::uint32_t g = 0;
  for (const auto& constraint : solveConstraints_) {
    const std::uint32_t active = constraint->GetActiveRowCount();
    if (active == 0) continue;
    constraint->SetViews(solver_.GetRowViews(g, active));
    constraint->BuildRows(step);
    constraint->ClearViews();
    // Friction rows are numbered within the constraint; the solver wants
    // them among all rows.
    for (std::uint32_t k = 0; k < active; ++k) {
      ConstraintRow& row = solver_.GetRow(g + k);
      const std::int32_t f = row.frictionRow;
      row.frictionRow = (f < 0 || static_cast<std::uint32_t>(f) >= active) ? -1 : f + static_cast<std::int32_t>(g);
    }
    g += active;
  }
}

void PhysicsEngine::AssignAccumulators() {
  for (std::size_t k = 0; k < solveBodies_.size(); ++k) {
    solveBodies_[k]->SetAccumulator(solver_.GetAccumulator(static_cast<std::uint32_t>(k)));
  }
}

void PhysicsEngine::Update(float dt) {
  SetStepAndInverse(dt);
  const float h = simulationStep_;
  CollectVelocityConstraints();
  CollectBodies();
  const std::uint32_t rows = CountRows();
  solver_.Prepare(rows, static_cast<std::uint32_t>(solveBodies_.size()));
  AssignRowRecords();
  for (auto& body : bodies_) {
    if (body) body->ApplyForces(h);
  }
  BuildRows();
  AssignAccumulators();
  solver_.Solve(GetStepContext());
  for (auto& body : bodies_) {
    if (!body) continue;
    body->Integrate(h);
    body->SetAccumulator(nullptr);
  }
  // Bodies of the solve outside the body list (the static body) must not
  // keep pointing into the solver's arrays either.
  for (auto& body : solveBodies_) body->SetAccumulator(nullptr);
  solveBodies_.clear();
}

// A new contact keeps the previous contacts that share a non-static body
// with it, so that the next velocity solve still sees them: the first ones
// in list order that have the same first body or the same second body, at
// most a limit per new contact, while the total stays under its limit. The
// previous contacts are looked up by body rather than scanned for each new
// one; which are kept, and in what order, is the same as by the scan.
void PhysicsEngine::MatchPreviousContacts() {
  keptContacts_.clear();
  RigidBody* staticBody = staticBody_.Get();
  const std::uint32_t previousCount = static_cast<std::uint32_t>(previousContacts_.size());
  // A counting sort by body: each body gets a slot per side the first time
  // it shows, and its contacts go there in list order.
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  const std::uint32_t stamp = NextStamp();
  auto slotOf = [&](RigidBody* body, bool first) -> std::uint32_t& {
    if (body->matchStamp != stamp) {
      body->matchStamp = stamp;
      body->firstSlot = kNone;
      body->secondSlot = kNone;
    }
    return first ? body->firstSlot : body->secondSlot;
  };
  previousByFirst_.start.clear();
  previousBySecond_.start.clear();
  for (std::uint32_t i = 0; i < previousCount; ++i) {
    const Contact* previous = previousContacts_[i].Get();
    if (!previous) continue;
    for (bool first : {true, false}) {
      RigidBody* body = first ? previous->GetBody1() : previous->GetBody2();
      if (body == staticBody) continue;
      std::vector<std::uint32_t>& start = (first ? previousByFirst_ : previousBySecond_).start;
      std::uint32_t& slot = slotOf(body, first);
      if (slot == kNone) {
        slot = static_cast<std::uint32_t>(start.size());
        start.push_back(0);
      }
      ++start[slot];
    }
  }
  for (ContactsOfBodies* list : {&previousByFirst_, &previousBySecond_}) {
    std::uint32_t sum = 0;
    for (std::uint32_t& start : list->start) {
      const std::uint32_t count = start;
      start = sum;  // the next free place of the slot, its start once filled
      sum += count;
    }
    list->start.push_back(sum);
    list->index.resize(sum);
  }
  for (std::uint32_t i = 0; i < previousCount; ++i) {
    const Contact* previous = previousContacts_[i].Get();
    if (!previous) continue;
    if (previous->GetBody1() != staticBody) {
      std::uint32_t& place = previousByFirst_.start[previous->GetBody1()->firstSlot];
      previousByFirst_.index[place++] = i;
    }
    if (previous->GetBody2() != staticBody) {
      std::uint32_t& place = previousBySecond_.start[previous->GetBody2()->secondSlot];
      previousBySecond_.index[place++] = i;
    }
  }
  // Each slot's place has moved to where the next slot starts: shift back.
  for (ContactsOfBodies* list : {&previousByFirst_, &previousBySecond_}) {
    for (std::size_t k = list->start.size() - 1; k > 0; --k) list->start[k] = list->start[k - 1];
    list->start[0] = 0;
  }
  auto range = [&](const ContactsOfBodies& list, RigidBody* body, bool first) {
    const std::uint32_t* begin = list.index.data();
    if (body == staticBody || body->matchStamp != stamp) return std::make_pair(begin, begin);
    const std::uint32_t slot = first ? body->firstSlot : body->secondSlot;
    if (slot == kNone) return std::make_pair(begin, begin);
    return std::make_pair(begin + list.start[slot], begin + list.start[slot + 1]);
  };

  std::uint32_t keptTotal = 0;
  for (const auto& contact : contacts_) {
    if (keptTotal >= keptContactLimit_) break;
    RigidBody* first = contact->GetBody1();
    RigidBody* second = contact->GetBody2();
    auto [a, aEnd] = range(previousByFirst_, first, true);
    auto [b, bEnd] = range(previousBySecond_, second, false);
    std::uint32_t keptHere = 0;
    while (keptHere < keptPerContactLimit_ && (a != aEnd || b != bEnd)) {
      // The next previous contact in list order among both bodies' lists.
      std::uint32_t index;
      if (b == bEnd || (a != aEnd && *a <= *b)) {
        index = *a;
        if (b != bEnd && *b == index) ++b;
        ++a;
      } else {
        index = *b;
        ++b;
      }
      Core::SmartPtr<Contact>& previous = previousContacts_[index];
      if (!previous) continue;  // kept by an earlier new contact
      if (!StillTouching(*previous)) continue;
      previous->Prepare(GetStepContext());
      keptContacts_.push_back(std::move(previous));
      previous.Reset();
      ++keptHere;
      ++keptTotal;
    }
  }
}

// A kept contact stands for the surface its bodies touched, at the place
// they touched it: its normal row stops any approach along its normal,
// however far the bodies have gone since. Bodies that have moved apart from
// that place (walked on, slid round a corner, jumped off) no longer touch
// there, and what they touch now the collision pass reports anew; only
// bodies that stayed where they met keep the contact.
bool PhysicsEngine::StillTouching(const Contact& contact) const {
  return contact.TravelSinceHit().Length() <= keptContactTravel_;
}

void PhysicsEngine::SetKeptContactTravel(float units) {
  if (units >= 0.0f) keptContactTravel_ = units;
}

void PhysicsEngine::PostCollisionUpdate(float dt) {
  SetStepAndInverse(dt);
  const float h = simulationStep_;
  solver_.SetPostCollision(true);

  // previousContacts_ was left empty by the last update.
  previousContacts_.swap(contacts_);
  contacts_.clear();
  if (contactListUpdate_) contactListUpdate_(this, contactListUpdateData_);

  MatchPreviousContacts();
  for (const auto& kept : keptContacts_) contacts_.push_back(kept);
  previousContacts_.clear();

  CollectPostCollisionConstraints();
  CollectBodies();
  const std::uint32_t rows = CountRows();
  solver_.Prepare(rows, static_cast<std::uint32_t>(solveBodies_.size()));
  AssignRowRecords();
  for (auto& body : bodies_) {
    if (body) body->ClearForceAndTorque();
  }
  BuildRows();
  AssignAccumulators();
  solver_.Solve(GetStepContext());

  const float h2 = h * h;
  for (auto& body : solveBodies_) {
    const float* a = body->GetAccumulator();
    if (!a) continue;
    body->CorrectPose(Math::Vector2D(a[0] * h2, a[1] * h2), a[2] * h2);
    body->UpdateTransform(true);
    body->SetAccumulator(nullptr);
  }

  for (const auto& contact : contacts_) {
    contact->Prepare(GetStepContext());
    contact->SetPenetration(contact->MeasurePenetration());
  }
  solver_.SetPostCollision(false);
}

void PhysicsEngine::Reset() {
  for (auto& body : solveBodies_) body->SetAccumulator(nullptr);
  bodies_.clear();
  freeIds_.clear();
  solveBodies_.clear();
  joints_.clear();
  contacts_.clear();
  touchedBodies_.clear();
  keptContacts_.clear();
  previousContacts_.clear();
  solveConstraints_.clear();
}

}  // namespace Physics2D

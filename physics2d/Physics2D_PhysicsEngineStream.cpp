// The engine's stream record: the static body, the free ids, the body slots,
// the bodies of the last solve, the joints, the contacts of the last frame,
// the solver settings and the class-wide settings. The contacts are in it
// because the next step solves with them before the next frame's callback
// rebuilds them: without them, bodies at rest on each other would sink
// into each other for one step after a load.

#include <cmath>
#include <unordered_set>

#include "core/Core_File.h"
#include "physics2d/Internal_LoadGuard.h"
#include "physics2d/Internal_Stream.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace Physics2D {

namespace {
constexpr std::uint32_t kVersion = 246;
}  // namespace

// Everything a load may change outside the engine itself: the nested
// records set class-wide values as they are read.
struct PhysicsEngine::ClassWideSettings {
  float maximumSimulationStep;
  float scale;
  float epsilon;
  float plusInfinity;
  float simulationStep;
  float simulationInverseStep;
  std::uint8_t postCollisionMode;
  float maximumAngularVelocity;

  static ClassWideSettings Capture() {
    return {maximumSimulationStep_, scale_,         epsilon_,
            plusInfinity_,          simulationStep_, simulationInverseStep_,
            ConstraintSolver::GetPostCollisionMode(), RigidBody::GetMaximumAngularVelocity()};
  }
  void Restore() const {
    maximumSimulationStep_ = maximumSimulationStep;
    scale_ = scale;
    epsilon_ = epsilon;
    plusInfinity_ = plusInfinity;
    simulationStep_ = simulationStep;
    simulationInverseStep_ = simulationInverseStep;
    ConstraintSolver::SetPostCollisionMode(postCollisionMode);
    RigidBody::SetMaximumAngularVelocity(maximumAngularVelocity);
  }
};

void PhysicsEngine::Save(Core::File& file) {
  Core::WriteU32(file, kVersion);
  file.WriteObject(staticBody_.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(freeIds_.size()));
  for (auto it = freeIds_.rbegin(); it != freeIds_.rend(); ++it) Core::WriteU32(file, *it);
  Core::WriteU32(file, static_cast<std::uint32_t>(bodies_.size()));
  for (auto& body : bodies_) file.WriteObject(body.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(solveBodies_.size()));
  for (auto& body : solveBodies_) file.WriteObject(body.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(joints_.size()));
  for (auto& joint : joints_) file.WriteObject(joint.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(contacts_.size()));
  for (auto& contact : contacts_) file.WriteObject(contact.Get());
  Core::WriteU32(file, solver_.GetIterations());
  Core::WriteU8(file, solver_.GetWarmStart() ? 1 : 0);
  Core::WriteF32(file, solver_.GetRelaxation());
  Core::WriteU32(file, keptContactLimit_);
  Core::WriteU32(file, keptPerContactLimit_);
  Core::WriteF32(file, plusInfinity_);
  Core::WriteF32(file, simulationStep_);
  Core::WriteF32(file, simulationInverseStep_);
  Core::WriteF32(file, maximumSimulationStep_);
  Core::WriteF32(file, scale_);
  Core::WriteF32(file, epsilon_);
}

void PhysicsEngine::Load(Core::File& file) {
  const ClassWideSettings before = ClassWideSettings::Capture();
  Internal::LoadGuard guard(file, Internal::Record::kEngine);
  // Everything is read aside first: objects read from the stream are held
  // here until the record has proved whole.
  const std::uint32_t version = Core::ReadU32(file);
  if (version != kVersion) file.SetFailed();
  Core::SmartPtr<RigidBody> staticBody(file.ReadObjectAs<RigidBody>());

  const std::uint32_t freeCount = file.ReadCount(Internal::kMaxBodies, 4);
  std::vector<std::uint32_t> stored(freeCount);
  for (auto& id : stored) id = Core::ReadU32(file);

  const std::uint32_t slotCount = file.ReadCount(Internal::kMaxBodies, 1);
  std::vector<Core::SmartPtr<RigidBody>> bodies(slotCount);
  for (auto& body : bodies) {
    if (file.Failed()) break;
    body = file.ReadObjectAs<RigidBody>();
  }

  const std::uint32_t solveCount = file.ReadCount(Internal::kMaxBodies, 1);
  std::vector<Core::SmartPtr<RigidBody>> solveBodies(solveCount);
  for (auto& body : solveBodies) {
    if (file.Failed()) break;
    body = file.ReadObjectAs<RigidBody>();
  }

  const std::uint32_t jointCount = file.ReadCount(Internal::kMaxJoints, 1);
  std::vector<Core::SmartPtr<Joint>> joints(jointCount);
  for (auto& joint : joints) {
    if (file.Failed()) break;
    joint = file.ReadObjectAs<Joint>();
  }

  const std::uint32_t contactCount = file.ReadCount(Internal::kMaxJoints, 1);
  std::vector<Core::SmartPtr<Contact>> contacts(contactCount);
  for (auto& contact : contacts) {
    if (file.Failed()) break;
    contact = file.ReadObjectAs<Contact>();
  }

  const std::uint32_t iterations = Core::ReadU32(file);
  const std::uint8_t warmStart = Core::ReadU8(file);
  const float relaxation = Core::ReadF32(file);
  const std::uint32_t keptContactLimit = Core::ReadU32(file);
  const std::uint32_t keptPerContactLimit = Core::ReadU32(file);
  const float plusInfinity = Core::ReadF32(file);
  const float simulationStep = Core::ReadF32(file);
  const float simulationInverseStep = Core::ReadF32(file);
  const float maximumSimulationStep = Core::ReadF32(file);
  const float scale = Core::ReadF32(file);
  const float epsilon = Core::ReadF32(file);

  auto fail = [&] {
    file.SetFailed();
    before.Restore();
    // The constructor of this engine made its own body the program's static
    // body; the engine that was current before keeps that role.
    if (staticBodyOfProgram_ == staticBody_.Get()) staticBodyOfProgram_ = replacedStaticBody_;
  };
  if (file.Failed() || !staticBody) return fail();

  // The settings are checked as their setters check them; the solver must
  // stay finite and the scale must divide.
  if (iterations < Internal::kMinIterations || iterations > Internal::kMaxIterations ||
      !(maximumSimulationStep > 0.0f) || scale == 0.0f || std::isnan(scale) || !std::isfinite(relaxation)) {
    return fail();
  }

  // Body slots: each body once, never the static body.
  std::unordered_set<const RigidBody*> distinct;
  distinct.insert(staticBody.Get());
  for (const auto& body : bodies) {
    if (body && !distinct.insert(body.Get()).second) return fail();
  }
  // Free ids name empty slots, once each.
  std::vector<bool> freed(slotCount, false);
  for (std::uint32_t id : stored) {
    if (id == 0 || id > slotCount || bodies[id - 1] || freed[id - 1]) return fail();
    freed[id - 1] = true;
  }
  for (const auto& body : solveBodies) {
    if (!body) return fail();
  }
  // A joint needs two bodies: a missing one is the static body, as when it
  // is added.
  for (auto& joint : joints) {
    if (!joint) return fail();
    if (!joint->GetBody1()) joint->SetBody1(staticBody);
    if (!joint->GetBody2()) joint->SetBody2(staticBody);
  }
  // A contact acts between two bodies of this engine (the static body
  // among them), as the callback adds it.
  for (const auto& contact : contacts) {
    if (!contact || !distinct.count(contact->GetBody1()) || !distinct.count(contact->GetBody2())) return fail();
  }

  for (auto& body : solveBodies_) body->SetAccumulator(nullptr);
  staticBody_ = staticBody;
  staticBodyOfProgram_ = staticBody_.Get();
  freeIds_.clear();
  while (!stored.empty()) {
    freeIds_.push_back(stored.back());
    stored.pop_back();
  }
  bodies_ = std::move(bodies);
  solveBodies_ = std::move(solveBodies);
  joints_ = std::move(joints);
  contacts_ = std::move(contacts);
  previousContacts_.clear();
  keptContacts_.clear();
  touchedBodies_.clear();
  solveConstraints_.clear();
  solver_.SetIterations(iterations);
  solver_.SetWarmStart(warmStart != 0);
  solver_.SetRelaxation(relaxation);
  keptContactLimit_ = keptContactLimit;
  keptPerContactLimit_ = keptPerContactLimit;
  plusInfinity_ = plusInfinity;
  simulationStep_ = simulationStep;
  simulationInverseStep_ = simulationInverseStep;
  maximumSimulationStep_ = maximumSimulationStep;
  scale_ = scale;
  epsilon_ = epsilon;
}

}  // namespace Physics2D

/*
 * Advances one body by a step and keeps its pose matrices, user callbacks and stream record in
 * line with it. ApplyForces fills the force and torque; Integrate then steps velocities from them
 * and from the solver's accumulator, steps the pose from the new velocities, and ends in
 * UpdateTransform, which rebuilds the matrices and calls the owner. Velocity and pose are held
 * twice, in the body and in the integrators' states, and each step starts from the integrators'
 * copy. The setters therefore write both, while the dead band and CorrectPose change the body's
 * copy alone.
 */
#include "physics2d/Physics2D_RigidBody.h"

#include <bit>
#include <cmath>

#include "core/Core_File.h"
#include "core/Core_Memory.h"
#include "physics2d/Internal_LoadGuard.h"
#include "physics2d/Internal_Stream.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace Physics2D {

HVX_REGISTER_CLASS(RigidBody, "Physics2D::RigidBody")

float RigidBody::maximumAngularVelocity_ = 6.2831855f;

namespace {
// Two linear components and one angle, in that order, in the state of either integrator.
constexpr std::uint32_t kStateLength = 3;
}

// Leaves both integrators null, so Integrate does nothing until Load supplies them.
RigidBody::RigidBody()
    : integratorKind_(kEuler),
      torque_(0.0f),
      accumulator_(nullptr),
      angularVelocity_(0.0f),
      orientation_(0.0f),
      updateCallback_(nullptr),
      postCollisionUpdateCallback_(nullptr),
      data_(nullptr) {
  forces_.SetBody(this);
}

RigidBody::RigidBody(const MassProperties& massProperties, std::uint32_t integratorKind,
                     Callback update, Callback postCollisionUpdate, void* data)
    : massProperties_(massProperties),
      integratorKind_(integratorKind),
      torque_(0.0f),
      accumulator_(nullptr),
      angularVelocity_(0.0f),
      orientation_(0.0f),
      updateCallback_(update),
      postCollisionUpdateCallback_(postCollisionUpdate),
      data_(data) {
  forces_.SetBody(this);
  MakeIntegrators(integratorKind);
}

// The integrators are built afresh from the source body's own velocity and pose, so small
// velocities that only the source's integrator still held are not carried over. The matrices are
// not copied either; the first rebuild makes them.
RigidBody::RigidBody(const RigidBody& other, void* data)
    : Core::Object(other),
      massProperties_(other.massProperties_),
      integratorKind_(other.integratorKind_),
      torque_(0.0f),
      accumulator_(nullptr),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_),
      position_(other.position_),
      orientation_(other.orientation_),
      updateCallback_(other.updateCallback_),
      postCollisionUpdateCallback_(other.postCollisionUpdateCallback_),
      data_(data) {
  forces_.SetBody(this);
  MakeIntegrators(integratorKind_);
  for (const auto& source : other.forces_.GetForces()) {
    if (!source) continue;
    Core::SmartPtr<Force> copy(static_cast<Force*>(source->Clone()));
    // A negative time to live becomes 0, as in AddForce: -0.5 is stored as 0.
    if (copy->GetTimeToLive() < 0.0f) copy->SetTimeToLive(0.0f);
    forces_.AddForce(copy);
  }
}

RigidBody::~RigidBody() = default;

// A body without integrators could never be stepped, so the kind that asks
// for none (3) gets Euler integrators, as a copied body of that kind does;
// the kind itself is kept.
void RigidBody::MakeIntegrators(std::uint32_t kind) {
  // The order x, y, angle must match the indices used by the derivative functions, the setters and
  // Integrate.
  const std::vector<float> velocityState{velocity_.x, velocity_.y, angularVelocity_};
  const std::vector<float> poseState{position_.x, position_.y, orientation_};
  switch (kind) {
    case kHeun:
      velocityIntegrator_ = HVX_NEW ODESolverHeun(&VelocityDerivative, velocityState, this);
      positionIntegrator_ = HVX_NEW ODESolverHeun(&PositionDerivative, poseState, this);
      break;
    case kRungeKutta4:
      velocityIntegrator_ = HVX_NEW ODESolverRungeKuttaN4(&VelocityDerivative, velocityState, this);
      positionIntegrator_ = HVX_NEW ODESolverRungeKuttaN4(&PositionDerivative, poseState, this);
      break;
    // Takes kEuler, kNone and any unlisted number, for example 7.
    default:
      velocityIntegrator_ = HVX_NEW ODESolverEuler(&VelocityDerivative, velocityState, this);
      positionIntegrator_ = HVX_NEW ODESolverEuler(&PositionDerivative, poseState, this);
      break;
  }
}

// The time and state arguments are ignored: the slope depends only on the body's members, so every
// stage of a Heun or Runge-Kutta step sees the same one.
void RigidBody::VelocityDerivative(float, const std::vector<float>&, std::vector<float>& out, void* data) {
  const RigidBody* body = static_cast<const RigidBody*>(data);
  const float inverseMass = body->massProperties_.inverseMass;
  out[0] = inverseMass * body->force_.x;
  out[1] = inverseMass * body->force_.y;
  out[2] = body->massProperties_.inverseInertia * body->torque_;
  // The accumulator is added as an acceleration, without the inverse mass. With inverse mass 0.5,
  // force x 4 and a[0] = 1, out[0] is 0.5 * 4 + 1 = 3.
  if (const float* a = body->accumulator_) {
    out[0] += a[0];
    out[1] += a[1];
    out[2] += a[2];
  }
}

// Reads the body's velocity, not the velocity integrator's state, so the pose follows the values
// left after the dead band and the angular limit.
void RigidBody::PositionDerivative(float, const std::vector<float>&, std::vector<float>& out, void* data) {
  const RigidBody* body = static_cast<const RigidBody*>(data);
  out[0] = body->velocity_.x;
  out[1] = body->velocity_.y;
  out[2] = body->angularVelocity_;
}

void RigidBody::RebuildMatrices() {
  const Math::Vector2D& m = massProperties_.centerOfMass;
  // A body that has not moved since the matrices were built from its pose
  // would get the same matrices again, bit for bit: most bodies rest.
  const PoseKey pose{std::bit_cast<std::uint32_t>(position_.x), std::bit_cast<std::uint32_t>(position_.y),
                     std::bit_cast<std::uint32_t>(orientation_), std::bit_cast<std::uint32_t>(m.x),
                     std::bit_cast<std::uint32_t>(m.y)};
  // The flag forces the first build and the one after a load, even if the pose happens to equal
  // the stored key. Since bits are compared, 0.0 and -0.0 count as different poses.
  if (matricesBuilt_ && pose == matricesPose_) return;
  matricesPose_ = pose;
  matricesBuilt_ = true;
  rotation_ = Math::RotationMatrix3x3(orientation_ * kRadiansToDegrees);
  // Kept as this product of four matrices: the rounding of the result is
  // what joints and contacts have always seen.
  transformation_ = Math::TranslationMatrix3x3(position_.x - m.x, position_.y - m.y) *
                    Math::TranslationMatrix3x3(m.x, m.y) * rotation_ *
                    Math::TranslationMatrix3x3(-m.x, -m.y);
  Math::Inverse(transformation_, inverseTransformation_);
  // The rotation turns about the centre of mass, so this comes out as position_ up to rounding.
  // With position (10, 5) and m (1, 2), m is moved to the origin, rotated there, put back at (1,
  // 2) and shifted by (9, 3) to (10, 5).
  worldCenterOfMass_ = transformation_ * m;
}

void RigidBody::UpdateTransform(bool postCollision) {
  // Comes before the callbacks so that they read matrices of the new pose.
  RebuildMatrices();
  if (!postCollision && updateCallback_) {
    updateCallback_(this, data_);
  } else if (postCollisionUpdateCallback_) {
    postCollisionUpdateCallback_(this, data_);
  }
}

// The matrices stay as they were until UpdateTransform. If the integrator holds x = 10 and the
// body is corrected to 10.2, the next Integrate starts again from 10 unless SetPosition has stored
// the new place.
void RigidBody::CorrectPose(const Math::Vector2D& displacement, float radians) {
  position_.x += displacement.x;
  position_.y += displacement.y;
  orientation_ += radians;
}

void RigidBody::SetPosition(const Math::Vector2D& point) {
  position_ = point;
  // Without this the next Integrate would overwrite the new position with one stepped from the old
  // state.
  if (positionIntegrator_) {
    auto& state = positionIntegrator_->GetState();
    state[0] = point.x;
    state[1] = point.y;
  }
  // Rebuilds at once so that readers see the new pose, but calls no callback.
  RebuildMatrices();
}

void RigidBody::SetOrientation(float degrees) {
  orientation_ = degrees * kDegreesToRadians;
  if (positionIntegrator_) positionIntegrator_->GetState()[2] = orientation_;
  RebuildMatrices();
}

void RigidBody::SetVelocity(const Math::Vector2D& velocity) {
  velocity_ = velocity;
  if (velocityIntegrator_) {
    auto& state = velocityIntegrator_->GetState();
    state[0] = velocity.x;
    state[1] = velocity.y;
  }
}

// The angular limit is not applied here; a larger value stands until the next Integrate cuts it.
void RigidBody::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond * kDegreesToRadians;
  if (velocityIntegrator_) velocityIntegrator_->GetState()[2] = angularVelocity_;
}

// The matrices are not rebuilt here. The centre of mass is part of the pose key, so the next
// rebuild notices a change even if the body has not moved.
void RigidBody::SetMassProperties(const MassProperties& massProperties) {
  massProperties_.mass = massProperties.mass;
  massProperties_.inverseMass = massProperties.inverseMass;
  massProperties_.inertia = massProperties.inertia;
  massProperties_.inverseInertia = massProperties.inverseInertia;
  massProperties_.centerOfMass = massProperties.centerOfMass;
}

std::uint32_t RigidBody::AddForce(const Core::SmartPtr<Force>& force) {
  if (!force) return Forces::kNoForce;
  // Changes the caller's force object itself, not a copy.
  if (force->GetTimeToLive() < 0.0f) force->SetTimeToLive(0.0f);
  return forces_.AddForce(force);
}

bool RigidBody::RemoveForce(std::uint32_t id) { return forces_.RemoveForce(id); }

bool RigidBody::RemoveAllForces() { return forces_.RemoveAllForces(); }

// Must run before Integrate, whose velocity derivative reads the totals left here.
void RigidBody::ApplyForces(float h) {
  force_ = Math::Vector2D(0.0f, 0.0f);
  torque_ = 0.0f;
  forces_.UpdateForces(h, force_, torque_);
  const float scale = PhysicsEngine::GetScale();
  force_ = force_ * scale;
  torque_ = torque_ * scale;
}

// The list in forces_ is untouched, so the next ApplyForces gathers from it again.
void RigidBody::ClearForceAndTorque() {
  force_ = Math::Vector2D(0.0f, 0.0f);
  torque_ = 0.0f;
}

void RigidBody::Integrate(float h) {
  // Returns before UpdateTransform, so neither the matrices nor the callbacks are reached.
  if (!velocityIntegrator_ || !positionIntegrator_) return;

  velocityIntegrator_->Step(h);
  auto& v = velocityIntegrator_->GetState();
  velocity_ = Math::Vector2D(v[0], v[1]);
  angularVelocity_ = v[2];

  // The dead band applies to the body only; the integrator keeps the small
  // values and goes on from them.
  const float epsilon = PhysicsEngine::GetEpsilon();
  // With an epsilon of 0.01, a state of 0.006 shows as 0 on the body; another 0.006 gained in the
  // next step makes 0.012, and the body starts to move.
  if (std::fabs(velocity_.x) <= epsilon) velocity_.x = 0.0f;
  if (std::fabs(velocity_.y) <= epsilon) velocity_.y = 0.0f;
  if (std::fabs(angularVelocity_) <= epsilon) angularVelocity_ = 0.0f;

  // With the initial maximum of 6.2831855 and a scale of 2 the limit is about 12.566, so 15 is cut
  // to that. Unlike the dead band, the cut is also written to the integrator through v, or the
  // excess would go on growing there. The detour through degrees gives the same rounding as
  // SetAngularVelocity.
  const float limit = maximumAngularVelocity_ * PhysicsEngine::GetScale();
  if (angularVelocity_ < -limit) {
    const float degrees = -limit * kRadiansToDegrees;
    angularVelocity_ = degrees * kDegreesToRadians;
    v[2] = angularVelocity_;
  } else if (angularVelocity_ > limit) {
    const float degrees = limit * kRadiansToDegrees;
    angularVelocity_ = degrees * kDegreesToRadians;
    v[2] = angularVelocity_;
  }

  // Must follow the dead band and the limit, because PositionDerivative reads the body's
  // velocities.
  positionIntegrator_->Step(h);
  const auto& p = positionIntegrator_->GetState();
  position_ = Math::Vector2D(p[0], p[1]);
  orientation_ = p[2];

  UpdateTransform(false);
}

// The order of fields must match Load exactly. Callbacks, user data and the accumulator are not
// written, so a loaded body keeps those it has.
void RigidBody::Save(Core::File& file) {
  Core::WriteF32(file, massProperties_.mass);
  Core::WriteF32(file, massProperties_.inverseMass);
  Core::WriteF32(file, massProperties_.inertia);
  Core::WriteF32(file, massProperties_.inverseInertia);
  Math::WriteVector2D(file, massProperties_.centerOfMass);
  forces_.Save(file);
  Math::WriteVector2D(file, force_);
  Core::WriteF32(file, torque_);
  Math::WriteVector2D(file, velocity_);
  Core::WriteF32(file, angularVelocity_);
  Math::WriteVector2D(file, position_);
  Core::WriteF32(file, orientation_);
  rotation_.Save(file);
  transformation_.Save(file);
  inverseTransformation_.Save(file);
  Math::WriteVector2D(file, worldCenterOfMass_);
  Core::WriteF32(file, maximumAngularVelocity_);
  Core::WriteU32(file, integratorKind_);
  // The integrators are stored besides the velocity and pose because their states can differ from
  // them, after the dead band or CorrectPose.
  file.WriteObject(velocityIntegrator_.Get());
  file.WriteObject(positionIntegrator_.Get());
}

namespace {
// A body steps only with two integrators over three values each. An
// integrator that already serves another body (its data is set) cannot be
// shared: it would step that body's state through this one.
bool IsUsableIntegrator(const ODESolver* solver) {
  // The null test comes first because the later ones dereference the solver. The length must be
  // three since the derivatives write, and Integrate reads, indices 0 to 2.
  return solver && solver->GetState().size() == kStateLength && solver->HasConsistentLengths() &&
         solver->GetData() == nullptr;
}
}  // namespace

// Apart from forces_, which is read in place, values go into locals first and reach the body only
// after the stream and both integrators have passed their checks.
void RigidBody::Load(Core::File& file) {
  Internal::LoadGuard guard(file, Internal::Record::kBody);
  MassProperties mass;
  mass.mass = Core::ReadF32(file);
  mass.inverseMass = Core::ReadF32(file);
  mass.inertia = Core::ReadF32(file);
  mass.inverseInertia = Core::ReadF32(file);
  mass.centerOfMass = Math::ReadVector2D(file);
  forces_.Load(file);
  const Math::Vector2D force = Math::ReadVector2D(file);
  const float torque = Core::ReadF32(file);
  const Math::Vector2D velocity = Math::ReadVector2D(file);
  const float angularVelocity = Core::ReadF32(file);
  const Math::Vector2D position = Math::ReadVector2D(file);
  const float orientation = Core::ReadF32(file);
  Math::Matrix3x3 rotation, transformation, inverse;
  rotation.Load(file);
  transformation.Load(file);
  inverse.Load(file);
  const Math::Vector2D worldCentre = Math::ReadVector2D(file);
  const float maximumAngularVelocity = Core::ReadF32(file);
  const std::uint32_t kind = Core::ReadU32(file);
  Core::SmartPtr<ODESolver> velocityIntegrator(file.ReadObjectAs<ODESolver>());
  Core::SmartPtr<ODESolver> positionIntegrator(file.ReadObjectAs<ODESolver>());
  if (file.Failed()) return;
  // The two are also compared with each other: data is set only at the end, so one object read for
  // both roles would pass the single checks and mix velocity and pose in one state.
  if (!IsUsableIntegrator(velocityIntegrator.Get()) || !IsUsableIntegrator(positionIntegrator.Get()) ||
      velocityIntegrator == positionIntegrator) {
    file.SetFailed();
    return;
  }

  SetMassProperties(mass);
  force_ = force;
  torque_ = torque;
  velocity_ = velocity;
  angularVelocity_ = angularVelocity;
  position_ = position;
  orientation_ = orientation;
  rotation_ = rotation;
  transformation_ = transformation;
  inverseTransformation_ = inverse;
  worldCenterOfMass_ = worldCentre;
  matricesBuilt_ = false;  // the stream's matrices, not built from its pose here
  // Shared by all bodies, so the body loaded last decides it; PhysicsEngine::Load puts the old
  // value back when its record fails.
  maximumAngularVelocity_ = maximumAngularVelocity;
  integratorKind_ = kind;
  velocityIntegrator_ = velocityIntegrator;
  positionIntegrator_ = positionIntegrator;
  // Connects the integrators to this body. Setting the data also marks them as taken, which
  // IsUsableIntegrator tests when another body is loaded.
  velocityIntegrator_->SetDerivative(&VelocityDerivative);
  velocityIntegrator_->SetData(this);
  positionIntegrator_->SetDerivative(&PositionDerivative);
  positionIntegrator_->SetData(this);
  forces_.AttachLoaded();
}

}  // namespace Physics2D

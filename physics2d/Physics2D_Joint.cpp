/*
 * Gives the joint kinds their shared parts: a row count, writers that put a row's coefficients,
 * target, limits and friction link into the solver's arrays, and the common head of the stream
 * record. A kind's BuildRows writes through views_, which must be set first, since a row at or
 * past views_.count is skipped. Load checks the record before it changes any member.
 */
#include "physics2d/Physics2D_Joint.h"

#include "core/Core_File.h"
#include "physics2d/Internal_LoadGuard.h"

namespace Physics2D {

// With no rows counted, a joint fails IsSolvable until its kind's constructor or Load sets
// rowCount_.
Joint::Joint()
    : type_(kUnset),
      rowCount_(0),
      activeRowCount_(0),
      active_(1),
      errorReduction_(0.0f),
      auxiliaryFlag_(0) {}

Joint::~Joint() = default;

std::uint32_t Joint::CountActiveRows() {
  activeRowCount_ = rowCount_;
  return activeRowCount_;
}

void Joint::SetJacobian(std::uint32_t row, const Math::Vector2D& firstLinear, float firstAngular,
                        const Math::Vector2D& secondLinear, float secondAngular) {
  if (row >= views_.count) return;
  // Rows lie end to end in one float array, so row 2 starts two widths in.
  float* J = views_.jacobian + ConstraintSolver::kJacobianWidth * row;
  J[0] = firstLinear.x;
  J[1] = firstLinear.y;
  J[2] = firstAngular;
  J[3] = secondLinear.x;
  J[4] = secondLinear.y;
  J[5] = secondAngular;
}

void Joint::SetRow(std::uint32_t row, float target, float cfm, float lower, float upper) {
  if (row >= views_.count) return;
  views_.target[row] = target;
  views_.cfm[row] = cfm;
  views_.lower[row] = lower;
  views_.upper[row] = upper;
}

void Joint::SetFriction(std::uint32_t row, std::int32_t localRow, float coefficient) {
  if (row >= views_.count) return;
  views_.rows[row].frictionRow = localRow;
  views_.rows[row].frictionCoefficient = coefficient;
}

void Joint::Save(Core::File& file) {
  Core::WriteU32(file, type_);
  Core::WriteU32(file, rowCount_);
  Core::WriteU32(file, activeRowCount_);
  Core::WriteU8(file, active_);
  Core::WriteF32(file, errorReduction_);
  // The mode belongs to the solver, not to this joint, yet it travels in every joint record, so
  // loading one joint sets it for all.
  Core::WriteU8(file, ConstraintSolver::GetPostCollisionMode());
  Core::WriteU8(file, auxiliaryFlag_);
  file.WriteObject(firstBody_.Get());
  file.WriteObject(secondBody_.Get());
}

// A missing body is left null here; the engine that reads the joint puts
// its static body there.
void Joint::Load(Core::File& file) {
  Internal::LoadGuard guard(file, Internal::Record::kJoint);
  // Read into locals in Save's order, so a failed or rejected record leaves these members as they
  // were.
  const std::uint32_t type = Core::ReadU32(file);
  const std::uint32_t rowCount = Core::ReadU32(file);
  const std::uint32_t activeRowCount = Core::ReadU32(file);
  const std::uint8_t active = Core::ReadU8(file);
  const float errorReduction = Core::ReadF32(file);
  const std::uint8_t mode = Core::ReadU8(file);
  const std::uint8_t auxiliaryFlag = Core::ReadU8(file);
  Core::SmartPtr<RigidBody> first(file.ReadObjectAs<RigidBody>());
  Core::SmartPtr<RigidBody> second(file.ReadObjectAs<RigidBody>());
  if (file.Failed()) return;
  // Each kind writes a fixed number of rows; a record that claims another
  // count would size the solver's space wrongly.
  if (rowCount != GetKindRowCount()) {
    file.SetFailed();
    return;
  }
  ConstraintSolver::SetPostCollisionMode(mode);
  type_ = type;
  rowCount_ = rowCount;
  activeRowCount_ = activeRowCount;
  active_ = active;
  errorReduction_ = errorReduction;
  auxiliaryFlag_ = auxiliaryFlag;
  firstBody_ = first;
  secondBody_ = second;
}

}  // namespace Physics2D

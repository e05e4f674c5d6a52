/*
 * Builds a single row that pulls the difference between the two bodies' angular velocities towards
 * speed_.
 */
#include "physics2d/Physics2D_JointAngularMotor.h"

#include "core/Core_File.h"

namespace Physics2D {

HVX_REGISTER_CLASS(JointAngularMotor, "Physics2D::JointAngularMotor")

JointAngularMotor::JointAngularMotor() : speed_(0.0f), maximumTorque_(0.0f) {}

JointAngularMotor::JointAngularMotor(float speed, float maximumTorque)
    : speed_(speed), maximumTorque_(maximumTorque) {
  // A motor from the default constructor skips this and stays unsolvable until Load.
  type_ = kAngularMotor;
  rowCount_ = kRows;
}

void JointAngularMotor::BuildRows(const StepContext&) {
  // The row measures first minus second: spins of 5 and 2 give 3.
  SetJacobian(0, Math::Vector2D(), 1.0f, Math::Vector2D(), -1.0f);
  SetRow(0, speed_, 0.0f, -maximumTorque_, maximumTorque_);
}

void JointAngularMotor::Save(Core::File& file) {
  Joint::Save(file);
  Core::WriteF32(file, speed_);
  Core::WriteF32(file, maximumTorque_);
}

void JointAngularMotor::Load(Core::File& file) {
  Joint::Load(file);
  speed_ = Core::ReadF32(file);
  maximumTorque_ = Core::ReadF32(file);
}

}  // namespace Physics2D

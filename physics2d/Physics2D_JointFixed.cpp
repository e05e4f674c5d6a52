/*
 * Holds the second body at the offset and relative angle that Prepare records, using three rows:
 * two for the offset in x and y, one for the angle. BuildRows measures how far the bodies have
 * drifted from that state and turns the error into target velocities. Prepare must run with both
 * bodies set before the first BuildRows, unless Load has restored the reference state.
 */
#include "physics2d/Physics2D_JointFixed.h"

#include "core/Core_File.h"
#include "physics2d/Internal_Stream.h"

namespace Physics2D {

HVX_REGISTER_CLASS(JointFixed, "Physics2D::JointFixed")

JointFixed::JointFixed() : JointFixed(0.7f) {}

JointFixed::JointFixed(float errorReduction) : referenceAngle_(0.0f) {
  type_ = kFixed;
  rowCount_ = kRows;
  auxiliaryFlag_ = 0;
  // 1.5 becomes 1 and -0.2 becomes 0.
  errorReduction_ = errorReduction < 0.0f ? 0.0f : (errorReduction > 1.0f ? 1.0f : errorReduction);
}

void JointFixed::Prepare(const StepContext&) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;
  separation_ = b->GetCenterOfMass() - a->GetCenterOfMass();
  localSeparation_ = Math::TransformByRowTranslation(a->GetInverseMatrix(), separation_);
  referenceAngle_ = b->GetOrientation() - a->GetOrientation();
}

void JointFixed::BuildRows(const StepContext& step) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;
  // Turns an error into a correcting speed: with inverse step 100 and reduction 0.7, f is 70, so a
  // drift of 0.1 asks for 7.
  const float f = step.inverseStep * errorReduction_;
  const Math::Vector2D r = Math::TransformByRowTranslation(a->GetRotationMatrix(), localSeparation_);

  SetJacobian(0, Math::Vector2D(1.0f, 0.0f), 0.0f, Math::Vector2D(-1.0f, 0.0f), -r.y);
  SetJacobian(1, Math::Vector2D(0.0f, 1.0f), 0.0f, Math::Vector2D(0.0f, -1.0f), r.x);
  SetJacobian(2, Math::Vector2D(), 1.0f, Math::Vector2D(), -1.0f);

  separation_ = b->GetCenterOfMass() - a->GetCenterOfMass();
  drift_ = separation_ - Math::TransformByRowTranslation(a->GetMatrix(), localSeparation_);

  // In degrees, hence the conversion in row 2; a relative angle of 15 against a reference of 10
  // gives 5.
  const float angle = (b->GetOrientation() - a->GetOrientation()) - referenceAngle_;
  const float infinity = step.plusInfinity;
  SetRow(0, drift_.x * f, 0.0f, -infinity, infinity);
  SetRow(1, drift_.y * f, 0.0f, -infinity, infinity);
  SetRow(2, angle * f * kDegreesToRadians, 0.0f, -infinity, infinity);
}

void JointFixed::Save(Core::File& file) {
  Joint::Save(file);
  for (const Math::Vector2D* v : {&localSeparation_, &separation_, &drift_}) Math::WriteVector2D(file, *v);
  Core::WriteF32(file, referenceAngle_);
}

void JointFixed::Load(Core::File& file) {
  Joint::Load(file);
  for (Math::Vector2D* v : {&localSeparation_, &separation_, &drift_}) *v = Math::ReadVector2D(file);
  referenceAngle_ = Core::ReadF32(file);
}

}  // namespace Physics2D

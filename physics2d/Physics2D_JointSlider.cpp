/*
 * Holds two bodies at a fixed relative angle and lets them slide along one axis, by giving the
 * solver two constraint rows. Prepare records the rest pose relative to the first body, and
 * BuildRows measures how far the bodies have left it and turns that into correction speeds.
 * Prepare must run first, and both do nothing while a body is missing.
 */
#include "physics2d/Physics2D_JointSlider.h"

#include "core/Core_File.h"
#include "physics2d/Internal_Stream.h"

namespace Physics2D {

HVX_REGISTER_CLASS(JointSlider, "Physics2D::JointSlider")

JointSlider::JointSlider() : referenceAngle_(0.0f) {}

JointSlider::JointSlider(const Math::Vector2D& worldAxis, float errorReduction) : JointSlider() {
  type_ = kSlider;
  rowCount_ = kRows;
  errorReduction_ = errorReduction;
  worldAxis_ = worldAxis;
}

void JointSlider::Prepare(const StepContext&) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;
  localAxis_ = Math::TransformByRowTranslation(a->GetInverseMatrix(), worldAxis_);
  localAxis_.Normalize();
  separation_ = b->GetCenterOfMass() - a->GetCenterOfMass();
  localSeparation_ = Math::TransformByRowTranslation(a->GetInverseMatrix(), separation_);
  referenceAngle_ = b->GetOrientation() - a->GetOrientation();
}

void JointSlider::BuildRows(const StepContext& step) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;
  const float f = step.inverseStep * errorReduction_;
  const Math::Vector2D half = (b->GetCenterOfMass() - a->GetCenterOfMass()) * 0.5f;
  const Math::Vector2D axis = Math::TransformByRowTranslation(a->GetRotationMatrix(), localAxis_);
  const Math::Vector2D p(-axis.y, axis.x);
  worldAxis_ = p;

  SetJacobian(0, Math::Vector2D(), 1.0f, Math::Vector2D(), -1.0f);
  // The arms to the midpoint are half and -half and the linear parts p and -p, so both cross
  // products get the same sign. For an axis of (1, 0), p is (0, 1), which leaves sliding free.
  SetJacobian(1, p, Cross(half, p), -p, Cross(half, p));

  separation_ = b->GetCenterOfMass() - a->GetCenterOfMass();
  drift_ = separation_ - Math::TransformByRowTranslation(a->GetMatrix(), localSeparation_);

  // The relative angle is not reduced to a turn: 370 degrees stays 370.
  const float angle = (b->GetOrientation() - a->GetOrientation()) - referenceAngle_;
  const float infinity = step.plusInfinity;
  // Orientations are in degrees: 2 degrees off with an f of 10 gives 20 degrees, about 0.349
  // radians, per second.
  SetRow(0, angle * f * kDegreesToRadians, 0.0f, -infinity, infinity);
  SetRow(1, p.Dot(drift_) * f, 0.0f, -infinity, infinity);
}

void JointSlider::Save(Core::File& file) {
  Joint::Save(file);
  for (const Math::Vector2D* v : {&localAxis_, &worldAxis_, &localSeparation_, &separation_, &drift_}) {
    Math::WriteVector2D(file, *v);
  }
  Core::WriteF32(file, referenceAngle_);
}

void JointSlider::Load(Core::File& file) {
  Joint::Load(file);
  // The order must match Save.
  for (Math::Vector2D* v : {&localAxis_, &worldAxis_, &localSeparation_, &separation_, &drift_}) {
    *v = Math::ReadVector2D(file);
  }
  referenceAngle_ = Core::ReadF32(file);
}

}  // namespace Physics2D

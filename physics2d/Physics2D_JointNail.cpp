/*
 * Pins an anchor on one body to an anchor on the other with one row along an axis and one across
 * it, plus a third row near or past the angle limit. Prepare takes the world anchors and axis into
 * local form and records the reference angle; CountActiveRows then decides on the third row, and
 * BuildRows recomputes the world state and writes the rows. The last two use the same limit test
 * and must agree. Stiffness and damping soften only the row along the axis.
 */
#include "physics2d/Physics2D_JointNail.h"

#include <cmath>

#include "core/Core_File.h"
#include "physics2d/Internal_Stream.h"

namespace Physics2D {

HVX_REGISTER_CLASS(JointNail, "Physics2D::JointNail")
HVX_REGISTER_CLASS(JointHinge, "Physics2D::JointHinge")
HVX_REGISTER_CLASS(JointSpring, "Physics2D::JointSpring")

namespace {
// The limit row switches on this far inside the limit.
constexpr float kLimitMargin = 0.01f;
}  // namespace

JointNail::JointNail()
    : axes_{0.0f, 0.0f, 0.0f, 0.0f}, stiffness_(0.0f), damping_(0.0f), angleLimit_(0.0f), referenceAngle_(0.0f) {}

JointNail::JointNail(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
                     const Math::Vector2D& worldAxis, float stiffness, float damping, float angleLimit,
                     float errorReduction)
    : JointNail() {
  type_ = kNail;
  rowCount_ = kRows;
  errorReduction_ = errorReduction;
  worldAxis_ = worldAxis;
  stiffness_ = stiffness;
  damping_ = damping;
  angleLimit_ = angleLimit;
  worldAnchor1_ = worldAnchor1;
  worldAnchor2_ = worldAnchor2;
}

void JointNail::Prepare(const StepContext& step) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;
  // With a static body on either side the axis stays in world coordinates; otherwise it turns with
  // the first body. BuildRows repeats this test and must make the same choice.
  if (!step.IsStatic(a) && !step.IsStatic(b)) {
    localAxis_ = Math::TransformByRowTranslation(a->GetInverseMatrix(), worldAxis_);
  } else {
    localAxis_ = worldAxis_;
  }
  localAxis_.Normalize();
  localAnchor1_ = a->GetInverseMatrix() * worldAnchor1_;
  localAnchor2_ = b->GetInverseMatrix() * worldAnchor2_;
  referenceAngle_ = b->GetOrientation() - a->GetOrientation();
}

// fmod keeps the sign of its first operand: 370 gives 10 and -370 gives -10. Both bodies must be
// set, which the callers test first.
float JointNail::LimitAngle() const {
  const float relative = secondBody_->GetOrientation() - firstBody_->GetOrientation();
  return std::fmod(relative - referenceAngle_, 360.0f);
}

std::uint32_t JointNail::CountActiveRows() {
  if (!firstBody_ || !secondBody_) return activeRowCount_ = rowCount_;
  const float a = LimitAngle();
  const float limit = angleLimit_;
  const bool violated = a < kLimitMargin - limit || a > limit - kLimitMargin;
  // The extra row goes into activeRowCount_ alone; rowCount_ must stay at kRows or IsSolvable
  // would turn the joint away.
  activeRowCount_ = violated ? rowCount_ + 1 : rowCount_;
  return activeRowCount_;
}

void JointNail::BuildRows(const StepContext& step) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;
  const float f = step.inverseStep * errorReduction_;

  worldAxis_ = (step.IsStatic(a) || step.IsStatic(b)) ? localAxis_
                                            : Math::TransformByRowTranslation(a->GetRotationMatrix(), localAxis_);
  const Math::Vector2D u = worldAxis_;
  // The axis turned by a quarter turn: (1, 0) gives (0, 1).
  const Math::Vector2D p(-u.y, u.x);
  axes_[0] = u.x;
  axes_[1] = u.y;
  axes_[2] = -u.y;
  axes_[3] = u.x;

  worldAnchor1_ = a->GetMatrix() * localAnchor1_;
  worldAnchor2_ = b->GetMatrix() * localAnchor2_;
  arm1_ = worldAnchor1_ - a->GetCenterOfMass();
  arm2_ = worldAnchor2_ - b->GetCenterOfMass();

  const float angle = LimitAngle();
  const float limit = angleLimit_;
  bool limitOn = false;
  bool lowerSide = false;
  float error = 0.0f;
  // With a limit of 30, an angle of 29.995 passes 29.99 and switches the upper side on with error
  // -0.005, so the row is in place just before the limit is reached.
  if (angle < kLimitMargin - limit) {
    limitOn = true;
    lowerSide = true;
    error = angle + limit;
  } else if (angle > limit - kLimitMargin) {
    limitOn = true;
    error = angle - limit;
  }

  SetJacobian(0, u, Cross(arm1_, u), -u, -Cross(arm2_, u));
  SetJacobian(1, p, Cross(arm1_, p), -p, -Cross(arm2_, p));
  if (limitOn) SetJacobian(2, Math::Vector2D(), 1.0f, Math::Vector2D(), -1.0f);

  // A spring enters as a softer error reduction k1 / k2 with mixing 1 / k2.
  // With no step and no damping k2 is 0: the pin row then acts as a plain
  // pin rather than dividing by zero.
  float k = f;
  float c = 0.0f;
  // Step 0.01, stiffness 100 and damping 1 give k1 = 1 and k2 = 2; with inverse step 100, k is 50
  // and c is 0.5.
  if (stiffness_ != 0.0f) {
    const float k1 = step.step * stiffness_;
    const float k2 = k1 + damping_;
    if (k2 != 0.0f) {
      k = step.inverseStep * k1 / k2;
      c = 1.0f / k2;
    }
  }

  const Math::Vector2D d = worldAnchor2_ - worldAnchor1_;
  // From here arm1_ holds the gap between the anchors instead of a lever arm, and Save records it
  // so; rows 0 and 1 must have taken their cross products before.
  arm1_ = d;
  const float infinity = step.plusInfinity;
  SetRow(0, u.Dot(d) * k, c, -infinity, infinity);
  SetRow(1, p.Dot(d) * f, 0.0f, -infinity, infinity);
  if (limitOn) {
    // The one-sided bounds let the row push only back into the range: at 35 with a limit of 30 the
    // error is 5 and the lower bound is 0.
    SetRow(2, error * f * kDegreesToRadians, 0.0f, lowerSide ? -infinity : 0.0f, lowerSide ? 0.0f : infinity);
  }
}

void JointNail::Save(Core::File& file) {
  Joint::Save(file);
  Math::WriteVector2D(file, Math::Vector2D(axes_[0], axes_[1]));
  Math::WriteVector2D(file, Math::Vector2D(axes_[2], axes_[3]));
  Math::WriteVector2D(file, localAxis_);
  Math::WriteVector2D(file, worldAxis_);
  Core::WriteF32(file, stiffness_);
  Core::WriteF32(file, damping_);
  Core::WriteF32(file, angleLimit_);
  for (const Math::Vector2D* v : {&localAnchor1_, &localAnchor2_, &worldAnchor1_, &worldAnchor2_, &arm1_, &arm2_}) {
    Math::WriteVector2D(file, *v);
  }
  Core::WriteF32(file, referenceAngle_);
}

void JointNail::Load(Core::File& file) {
  Joint::Load(file);
  // Save writes these four as two vectors, in the same order.
  for (float& value : axes_) value = Core::ReadF32(file);
  localAxis_ = Math::ReadVector2D(file);
  worldAxis_ = Math::ReadVector2D(file);
  stiffness_ = Core::ReadF32(file);
  damping_ = Core::ReadF32(file);
  angleLimit_ = Core::ReadF32(file);
  for (Math::Vector2D* v : {&localAnchor1_, &localAnchor2_, &worldAnchor1_, &worldAnchor2_, &arm1_, &arm2_}) {
    *v = Math::ReadVector2D(file);
  }
  referenceAngle_ = Core::ReadF32(file);
}

JointHinge::JointHinge() = default;
JointHinge::JointHinge(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
                       const Math::Vector2D& worldAxis, float stiffness, float damping, float angleLimit,
                       float errorReduction)
    : JointNail(worldAnchor1, worldAnchor2, worldAxis, stiffness, damping, angleLimit, errorReduction) {
  // Replaces the kNail that the base constructor has just set; the rows and the record layout stay
  // those of a nail.
  type_ = kHinge;
}

JointSpring::JointSpring() = default;
JointSpring::JointSpring(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
                         const Math::Vector2D& worldAxis, float stiffness, float damping, float angleLimit,
                         float errorReduction)
    : JointNail(worldAnchor1, worldAnchor2, worldAxis, stiffness, damping, angleLimit, errorReduction) {
  type_ = kSpring;
}

}  // namespace Physics2D

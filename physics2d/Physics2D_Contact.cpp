/*
 * Turns one collision point between two bodies into a normal row and a friction row for the
 * solver, and afterwards tells how much of the overlap is left. Prepare measures how far each body
 * has moved from its anchor, and BuildRows shifts the contact point by those offsets, so Prepare
 * has to run first. BuildRows also keeps the two points in body coordinates; MeasurePenetration
 * carries them through the bodies' current matrices, so it is meaningful only after BuildRows.
 */
#include "physics2d/Physics2D_Contact.h"

#include <cmath>

#include "core/Core_File.h"
#include "physics2d/Internal_Stream.h"

namespace Physics2D {

HVX_REGISTER_CLASS(Contact, "Physics2D::Contact")

Contact::Contact()
    : reserved1_(0.0f), reserved2_(0.0f), penetration_(0.0f), restitution_(0.0f), friction_(0.0f), userFlag_(0) {}

Contact::Contact(const Math::Vector2D& point, const Math::Vector2D& normal, const Math::Vector2D& anchor1,
                 const Math::Vector2D& anchor2, float penetration, float restitution, float friction,
                 std::uint8_t userFlag)
    : point_(point),
      normal_(normal),
      anchor1_(anchor1),
      anchor2_(anchor2),
      reserved1_(0.0f),
      reserved2_(0.0f),
      penetration_(penetration),
      restitution_(restitution),
      friction_(friction),
      userFlag_(userFlag) {
  type_ = kContact;
  rowCount_ = kRows;
  auxiliaryFlag_ = 1;
  normal_.Normalize();
  // The tangent is the normal turned a quarter turn counter-clockwise, so (0, 1) gives (-1, 0). It
  // has to follow Normalize, or it would take on the unnormalised length.
  tangent_ = Math::Vector2D(-normal_.y, normal_.x);
}

Contact::~Contact() = default;

void Contact::Prepare(const StepContext&) {
  if (firstBody_) offset1_ = firstBody_->GetPosition() - anchor1_;
  if (secondBody_) offset2_ = secondBody_->GetPosition() - anchor2_;
}

void Contact::BuildRows(const StepContext& step) {
  RigidBody* a = firstBody_.Get();
  RigidBody* b = secondBody_.Get();
  if (!a || !b) return;

  worldPoint1_ = point_ + offset1_;
  worldPoint2_ = point_ + offset2_;
  arm1_ = worldPoint1_ - a->GetCenterOfMass();
  arm2_ = worldPoint2_ - b->GetCenterOfMass();
  localPoint1_ = a->GetInverseMatrix() * worldPoint1_;
  localPoint2_ = b->GetInverseMatrix() * worldPoint2_;

  const Math::Vector2D& n = normal_;
  const Math::Vector2D& t = tangent_;
  const float angular1 = Cross(arm1_, n);
  const float angular2 = -Cross(arm2_, n);
  // The second body gets the negated direction and arm term, so a multiplier pushes the two bodies
  // with equal and opposite impulses.
  SetJacobian(0, n, angular1, -n, angular2);
  SetJacobian(1, t, Cross(arm1_, t), -t, -Cross(arm2_, t));

  // Approach speed along the normal; the angular speeds pass through degrees
  // on their way in.
  const Math::Vector2D& va = a->GetVelocity();
  const Math::Vector2D& vb = b->GetVelocity();
  const float wa = a->GetAngularVelocity() * kDegreesToRadians;
  const float wb = b->GetAngularVelocity() * kDegreesToRadians;
  const float vn = n.x * va.x + n.y * va.y + angular1 * wa + (-n.x) * vb.x + (-n.y) * vb.y + angular2 * wb;

  // In the post-collision solve the row asks for the speed that closes the depth in one step: 0.02
  // at an inverse step of 60 gives 1.2. Otherwise it asks for the bounce: vn = -3 with restitution
  // 0.5 gives 1.5.
  const float target = ConstraintSolver::GetPostCollisionMode()
                           ? penetration_ * step.inverseStep
                           : -restitution_ * vn;
  // The lower bound of zero lets the normal row push the bodies apart but never pull them
  // together.
  SetRow(0, target, 0.0f, 0.0f, step.plusInfinity);
  SetRow(1, 0.0f, 0.0f, -friction_, friction_);
  SetFriction(1, 0, std::fabs(friction_));
}

float Contact::MeasurePenetration() {
  if (!firstBody_ || !secondBody_) return 0.0f;
  currentPoint1_ = firstBody_->GetMatrix() * localPoint1_;
  currentPoint2_ = secondBody_->GetMatrix() * localPoint2_;
  separationNow_ = currentPoint2_ - currentPoint1_;
  separationAtBuild_ = worldPoint2_ - worldPoint1_;
  // A positive dot product means the points are still separated in the same sense as at build
  // time. With normal (0, 1), a separation that went from (0, 0.03) to (0, 0.01) leaves 0.01; one
  // that flipped to (0, -0.01) counts as resolved and gives 0.
  if (separationAtBuild_.Dot(separationNow_) > 0.0f) {
    const float p = separationNow_.Dot(normal_);
    return p >= 0.0f ? p : 0.0f;
  }
  return 0.0f;
}

Math::Vector2D Contact::TravelSinceHit() const {
  if (!firstBody_ || !secondBody_) return Math::Vector2D();
  return (firstBody_->GetPosition() - anchor1_) - (secondBody_->GetPosition() - anchor2_);
}

// Load reads the fields in exactly this order, so a change here needs the same change there.
void Contact::Save(Core::File& file) {
  Joint::Save(file);
  for (const Math::Vector2D* v : {&point_, &normal_, &tangent_, &anchor1_, &anchor2_, &offset1_, &offset2_,
                                  &separationAtBuild_, &separationNow_, &reservedVector_}) {
    Math::WriteVector2D(file, *v);
  }
  Core::WriteF32(file, reserved1_);
  Core::WriteF32(file, reserved2_);
  for (const Math::Vector2D* v : {&localPoint1_, &localPoint2_, &worldPoint1_, &worldPoint2_, &currentPoint1_,
                                  &currentPoint2_, &arm1_, &arm2_}) {
    Math::WriteVector2D(file, *v);
  }
  Core::WriteF32(file, penetration_);
  Core::WriteF32(file, restitution_);
  Core::WriteF32(file, friction_);
  Core::WriteU8(file, userFlag_);
}

void Contact::Load(Core::File& file) {
  Joint::Load(file);
  for (Math::Vector2D* v : {&point_, &normal_, &tangent_, &anchor1_, &anchor2_, &offset1_, &offset2_,
                            &separationAtBuild_, &separationNow_, &reservedVector_}) {
    *v = Math::ReadVector2D(file);
  }
  reserved1_ = Core::ReadF32(file);
  reserved2_ = Core::ReadF32(file);
  for (Math::Vector2D* v : {&localPoint1_, &localPoint2_, &worldPoint1_, &worldPoint2_, &currentPoint1_,
                            &currentPoint2_, &arm1_, &arm2_}) {
    *v = Math::ReadVector2D(file);
  }
  penetration_ = Core::ReadF32(file);
  restitution_ = Core::ReadF32(file);
  friction_ = Core::ReadF32(file);
  userFlag_ = Core::ReadU8(file);
}

}  // namespace Physics2D

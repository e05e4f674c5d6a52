#pragma once
// The contact constraint that the game makes for every collision point: a
// non-penetration row along the normal (with restitution, or the remaining
// depth in the post-collision solve) and a friction row along the tangent
// whose bound follows the normal force.

#include "physics2d/Physics2D_Joint.h"

namespace Physics2D {

class Contact : public Joint {
  HVX_DECLARE_CLASS(Contact)
public:
  static constexpr std::uint32_t kRows = 2;

  Contact();
  // The normal is normalised (shorter than 0.0005: kept as given). The
  // anchors are the bodies' reference points at the hit, against which each
  // body's later displacement is measured.
  Contact(const Math::Vector2D& point, const Math::Vector2D& normal, const Math::Vector2D& anchor1,
          const Math::Vector2D& anchor2, float penetration, float restitution, float friction,
          std::uint8_t userFlag);
  ~Contact() override;

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  void Prepare(const StepContext& step) override;
  void BuildRows(const StepContext& step) override;
  std::uint32_t GetKindRowCount() const override { return kRows; }
  // Depth along the normal that remains between the two contact points.
  float MeasurePenetration();
  // How far the two bodies have moved against each other since the hit:
  // each body's displacement from its anchor, the second's taken from the
  // first's. Zero without both bodies.
  Math::Vector2D TravelSinceHit() const;

  const Math::Vector2D& GetPoint() const { return point_; }
  const Math::Vector2D& GetNormal() const { return normal_; }
  const Math::Vector2D& GetTangent() const { return tangent_; }
  const Math::Vector2D& GetAnchor1() const { return anchor1_; }
  const Math::Vector2D& GetAnchor2() const { return anchor2_; }
  void SetAnchor1(const Math::Vector2D& anchor) { anchor1_ = anchor; }
  void SetAnchor2(const Math::Vector2D& anchor) { anchor2_ = anchor; }
  float GetPenetration() const { return penetration_; }
  void SetPenetration(float penetration) { penetration_ = penetration; }
  float GetRestitution() const { return restitution_; }
  float GetFriction() const { return friction_; }
  std::uint8_t GetUserFlag() const { return userFlag_; }

private:
  Math::Vector2D point_;
  Math::Vector2D normal_;
  Math::Vector2D tangent_;
  Math::Vector2D anchor1_;
  Math::Vector2D anchor2_;
  Math::Vector2D offset1_;
  Math::Vector2D offset2_;
  Math::Vector2D separationAtBuild_;
  Math::Vector2D separationNow_;
  Math::Vector2D reservedVector_;  // carried by the stream, otherwise unused
  float reserved1_;
  float reserved2_;
  Math::Vector2D localPoint1_;
  Math::Vector2D localPoint2_;
  Math::Vector2D worldPoint1_;
  Math::Vector2D worldPoint2_;
  Math::Vector2D currentPoint1_;
  Math::Vector2D currentPoint2_;
  Math::Vector2D arm1_;
  Math::Vector2D arm2_;
  float penetration_;
  float restitution_;
  float friction_;
  std::uint8_t userFlag_;
};

}  // namespace Physics2D

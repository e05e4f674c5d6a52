#pragma once
// A pin between two bodies with an optional angle limit and an optional
// spring along one axis. The hinge and the spring are the same joint under
// other names.

#include "physics2d/Physics2D_Joint.h"

namespace Physics2D {

class JointNail : public Joint {
  HVX_DECLARE_CLASS(JointNail)
public:
  static constexpr std::uint32_t kRows = 2;  // plus one while the angle limit is violated

  JointNail();  // registry: row count and parameters come from the record
  // Anchors and axis in world coordinates, taken into the bodies' frames by
  // Prepare. Stiffness 0: no spring. Angle limit in degrees.
  JointNail(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
            const Math::Vector2D& worldAxis, float stiffness, float damping, float angleLimit,
            float errorReduction);

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Prepare(const StepContext& step) override;
  std::uint32_t CountActiveRows() override;
  void BuildRows(const StepContext& step) override;
  std::uint32_t GetKindRowCount() const override { return kRows; }

  const Math::Vector2D& GetLocalAxis() const { return localAxis_; }
  const Math::Vector2D& GetWorldAxis() const { return worldAxis_; }
  float GetReferenceAngle() const { return referenceAngle_; }

protected:
  // Relative angle beyond the reference, reduced by fmod to (-360, 360).
  float LimitAngle() const;

  float axes_[4];
  Math::Vector2D localAxis_;
  Math::Vector2D worldAxis_;
  float stiffness_;
  float damping_;
  float angleLimit_;
  Math::Vector2D localAnchor1_;
  Math::Vector2D localAnchor2_;
  Math::Vector2D worldAnchor1_;
  Math::Vector2D worldAnchor2_;
  Math::Vector2D arm1_;
  Math::Vector2D arm2_;
  float referenceAngle_;
};

class JointHinge : public JointNail {
  HVX_DECLARE_CLASS(JointHinge)
public:
  JointHinge();
  JointHinge(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
             const Math::Vector2D& worldAxis, float stiffness, float damping, float angleLimit,
             float errorReduction);
};

class JointSpring : public JointNail {
  HVX_DECLARE_CLASS(JointSpring)
public:
  JointSpring();
  JointSpring(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
              const Math::Vector2D& worldAxis, float stiffness, float damping, float angleLimit,
              float errorReduction);
};

}  // namespace Physics2D

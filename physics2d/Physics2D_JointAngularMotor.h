#pragma once
// Drives the relative angular velocity of the first body against the second
// towards a speed, with at most a given torque.

#include "physics2d/Physics2D_Joint.h"

namespace Physics2D {

class JointAngularMotor : public Joint {
  HVX_DECLARE_CLASS(JointAngularMotor)
public:
  static constexpr std::uint32_t kRows = 1;

  JointAngularMotor();
  // Speed in radians per second.
  JointAngularMotor(float speed, float maximumTorque);

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void BuildRows(const StepContext& step) override;
  std::uint32_t GetKindRowCount() const override { return kRows; }

private:
  float speed_;
  float maximumTorque_;
};

}  // namespace Physics2D

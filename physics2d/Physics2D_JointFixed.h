#pragma once
// A weld: the second body keeps its offset and angle relative to the first.

#include "physics2d/Physics2D_Joint.h"

namespace Physics2D {

class JointFixed : public Joint {
  HVX_DECLARE_CLASS(JointFixed)
public:
  static constexpr std::uint32_t kRows = 3;

  JointFixed();  // error reduction 0.7
  // The error reduction is limited to [0, 1].
  explicit JointFixed(float errorReduction);

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Prepare(const StepContext& step) override;
  void BuildRows(const StepContext& step) override;
  std::uint32_t GetKindRowCount() const override { return kRows; }

private:
  Math::Vector2D localSeparation_;
  Math::Vector2D separation_;
  Math::Vector2D drift_;
  float referenceAngle_;
};

}  // namespace Physics2D

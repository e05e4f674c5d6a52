#pragma once
// A prismatic joint: the bodies keep their relative angle and may only slide
// along one axis.

#include "physics2d/Physics2D_Joint.h"

namespace Physics2D {

class JointSlider : public Joint {
  HVX_DECLARE_CLASS(JointSlider)
public:
  static constexpr std::uint32_t kRows = 2;

  JointSlider();
  JointSlider(const Math::Vector2D& worldAxis, float errorReduction);

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Prepare(const StepContext& step) override;
  void BuildRows(const StepContext& step) override;
  std::uint32_t GetKindRowCount() const override { return kRows; }

private:
  Math::Vector2D localAxis_;
  Math::Vector2D worldAxis_;  // the perpendicular once rows are built
  Math::Vector2D localSeparation_;
  Math::Vector2D separation_;
  Math::Vector2D drift_;
  float referenceAngle_;
};

}  // namespace Physics2D

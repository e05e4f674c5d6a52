#pragma once
// A game object drawn as a circle outline of a radius around its origin
// (points every 5 degrees), through one engine circle under its node.

#include "engine/Engine_Circle.h"
#include "halvex/Halvex_GameObject.h"

namespace Halvex {

class Circle : public GameObject {
  HVX_DECLARE_CLASS(Circle)

public:
  static constexpr std::uint32_t kAngleStep = 5;

  // The class registry's circle: no engine node until Load.
  Circle();
  explicit Circle(float radius);
  Circle(const Circle& other);
  ~Circle() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void ApplyRenderState(float dt) override;

  void SetRadius(float radius);
  float GetRadius() const { return radius_; }
  Engine::Circle* GetEngineCircle() const { return circle_.Get(); }

private:
  Core::SmartPtr<Engine::Circle> circle_;
  float radius_ = 0.0f;
};

}  // namespace Halvex

#pragma once
// The narrow-phase calls a collision layer's pass makes, behind one small
// interface so that a test can count and order them without running the
// sub-stepped shape tests. The default forwards to the narrow phase.

#include <cstdint>

namespace Collision2D {

class DynamicObject;
class StaticCollisionCircle;
class StaticCollisionLineSegment;

class PassTests {
public:
  virtual ~PassTests() = default;

  virtual void RectanglePair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex);
  virtual void GeometricPair(DynamicObject& a, DynamicObject& b, const std::uint8_t& layerIndex);
  virtual void MovingStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                                  const std::uint8_t* layerIndex);
  virtual void MovingStaticLineSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                                       const std::uint8_t* layerIndex);
  virtual void IdleStaticCircle(DynamicObject& object, const StaticCollisionCircle& circle,
                                const std::uint8_t* layerIndex);
  virtual void IdleStaticLineSegment(DynamicObject& object, const StaticCollisionLineSegment& segment,
                                     const std::uint8_t* layerIndex);

  // The forwarding instance every layer starts with.
  static PassTests& Default();
};

}  // namespace Collision2D

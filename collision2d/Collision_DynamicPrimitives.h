#pragma once
// The shapes of a collision frame: a line segment, a circle or a hot spot,
// each prepared in the four flip variants (NoFlip, HVFlip, HFlip, VFlip) in
// the frame's local coordinates, so a flipped object picks its shapes
// without computing anything. Each primitive owns its four variants.

#include <array>
#include <cstdint>

#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

template <class Shape>
class DynamicCollisionShape : public ScriptSlots, public Core::Base {
public:
  DynamicCollisionShape() = default;
  virtual ~DynamicCollisionShape() = default;

  const Shape& GetVariant(FlipVariant variant) const { return variants[variant]; }
  Shape& GetVariant(FlipVariant variant) { return variants[variant]; }
  void SetUserId(std::uint32_t value) { userId = value; }
  std::uint32_t GetUserId() const { return userId; }

  // The four variants in order, then the user id.
  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  std::array<Shape, kFlipVariantCount> variants{};
  std::uint32_t userId = 0;
};

class DynamicCollisionLineSegment : public DynamicCollisionShape<Math::LineSegment2D> {
public:
  static constexpr std::uint32_t kStreamSize = 68;
};

class DynamicCollisionCircle : public DynamicCollisionShape<Math::Circle2D> {
public:
  static constexpr std::uint32_t kStreamSize = 52;
};

// A point of the frame that tile maps test; it has no user id.
class DynamicCollisionHotSpot : public ScriptSlots, public Core::Base {
public:
  static constexpr std::uint32_t kStreamSize = 32;

  DynamicCollisionHotSpot() = default;
  virtual ~DynamicCollisionHotSpot() = default;

  const Math::Vector2D& GetVariant(FlipVariant variant) const { return variants[variant]; }
  Math::Vector2D& GetVariant(FlipVariant variant) { return variants[variant]; }
  const Math::Vector2D& GetPoint(FlipVariant variant) const { return variants[variant]; }
  void SetPoint(FlipVariant variant, const Math::Vector2D& p) { variants[variant] = p; }

  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  std::array<Math::Vector2D, kFlipVariantCount> variants{};
};

extern template class DynamicCollisionShape<Math::LineSegment2D>;
extern template class DynamicCollisionShape<Math::Circle2D>;

}  // namespace Collision2D

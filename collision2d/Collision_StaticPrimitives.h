#pragma once
// The fixed geometry of a collision layer: static circles and static line
// segments in world coordinates. Each carries a serial number from a
// class-wide counter (one counter per kind) that restarts at 1 when the
// collision engine is cleared; a copy takes a new number.

#include <cstdint>
#include <memory>

#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"

namespace Collision2D {

template <class Shape, CollisionKind Kind>
class StaticCollisionPrimitive : public ScriptSlots, public MainCollisionObject, public Core::Base {
public:
  StaticCollisionPrimitive() : MainCollisionObject(Kind), id(serialCounter++) {}
  // A new serial number and a shape of its own.
  StaticCollisionPrimitive(const StaticCollisionPrimitive& other)
      : ScriptSlots(),
        MainCollisionObject(other),
        Core::Base(),
        shape(other.shape ? std::make_unique<Shape>(*other.shape) : nullptr),
        id(serialCounter++),
        userId(other.userId),
        zCollision(other.zCollision),
        tested(other.tested) {}
  StaticCollisionPrimitive& operator=(const StaticCollisionPrimitive&) = delete;
  virtual ~StaticCollisionPrimitive() = default;

  // Takes ownership of the shape.
  void SetShape(Shape* value) { shape.reset(value); }
  Shape* GetShape() const { return shape.get(); }

  void SetZCollision(std::uint8_t z) { zCollision = z; }  // no clamp for statics
  std::uint8_t GetZCollision() const { return zCollision; }
  void SetUserId(std::uint32_t value) { userId = value; }
  std::uint32_t GetUserId() const { return userId; }
  std::uint32_t GetId() const { return id; }

  static std::uint32_t GetSerialCounter() { return serialCounter; }
  static void ResetSerialCounter() { serialCounter = 1; }
  // Puts back a counter saved earlier (a failed collision-stream load).
  static void SetSerialCounter(std::uint32_t value) { serialCounter = value; }

  // kind, shape, the class counter, id, userId, Z, tested flag. Loading
  // restores the class counter from the record, so numbering continues
  // after the saved objects.
  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  std::unique_ptr<Shape> shape;
  std::uint32_t id;
  std::uint32_t userId = 0;
  std::uint8_t zCollision = 0;
  std::uint8_t tested = 0;  // scratch flag of the layer pass

private:
  static inline std::uint32_t serialCounter = 1;
};

class StaticCollisionCircle : public StaticCollisionPrimitive<Math::Circle2D, kKindStaticCircle> {
public:
  static constexpr std::uint32_t kStreamSize = 4 + 12 + 4 + 4 + 4 + 2;
  StaticCollisionCircle* Clone() const { return new StaticCollisionCircle(*this); }
};

class StaticCollisionLineSegment : public StaticCollisionPrimitive<Math::LineSegment2D, kKindStaticLineSegment> {
public:
  static constexpr std::uint32_t kStreamSize = 4 + 16 + 4 + 4 + 4 + 2;
  StaticCollisionLineSegment* Clone() const { return new StaticCollisionLineSegment(*this); }
};

extern template class StaticCollisionPrimitive<Math::Circle2D, kKindStaticCircle>;
extern template class StaticCollisionPrimitive<Math::LineSegment2D, kKindStaticLineSegment>;

}  // namespace Collision2D

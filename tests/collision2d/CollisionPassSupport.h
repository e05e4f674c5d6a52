/*
 * Replaces the collision tests of a pass with a recorder, so a test can compare which pairs were
 * tried, in what order and on which layer, without any geometry being computed. Each override
 * turns its arguments into one PassCall, which can be compared and printed. The Add functions
 * prepare the other side: they build an object or a static shape, set its filters and hand it to
 * the engine, whose returned id addresses it afterwards.
 */
#pragma once
// Helpers of the layer and engine tests: a record of the narrow-phase calls
// a pass makes, and adding prepared objects to an engine.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_PassTests.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "tests/collision2d/CollisionWorldSupport.h"

namespace CollisionTest {

// The test name decides how to read second: it is a slot for "rectangle" and "geometric", and a
// static's id for the four moving and idle names.
struct PassCall {
  std::string test;
  std::uint32_t first;   // slot of the object the test runs on
  std::uint32_t second;  // slot of the other object, or the static's serial id
  std::uint8_t layer;
  bool operator==(const PassCall& o) const {
    return test == o.test && first == o.first && second == o.second && layer == o.layer;
  }
};

inline std::ostream& operator<<(std::ostream& out, const PassCall& c) {
  // The cast prints the layer as a number; a std::uint8_t would be written as a character.
  return out << c.test << "(" << c.first << ", " << c.second << ", layer " << int(c.layer) << ")";
}

// Calls are appended in the order they arrive and are not cleared between passes, so a test of
// several passes has to empty the list itself. The objects are only read for their slots, so no
// hits are written to them.
class RecordingPassTests : public Collision2D::PassTests {
public:
  std::vector<PassCall> calls;

  void RectanglePair(Collision2D::DynamicObject& a, Collision2D::DynamicObject& b, const std::uint8_t& layer) override {
    calls.push_back({"rectangle", a.GetSlot(), b.GetSlot(), layer});
  }
  void GeometricPair(Collision2D::DynamicObject& a, Collision2D::DynamicObject& b, const std::uint8_t& layer) override {
    calls.push_back({"geometric", a.GetSlot(), b.GetSlot(), layer});
  }
  void MovingStaticCircle(Collision2D::DynamicObject& o, const Collision2D::StaticCollisionCircle& c,
                          const std::uint8_t* layer) override {
    // The static tests receive the layer by pointer, which must not be null here because its value
    // is copied into the record.
    calls.push_back({"moving circle", o.GetSlot(), c.GetId(), *layer});
  }
  void MovingStaticLineSegment(Collision2D::DynamicObject& o, const Collision2D::StaticCollisionLineSegment& s,
                               const std::uint8_t* layer) override {
    calls.push_back({"moving segment", o.GetSlot(), s.GetId(), *layer});
  }
  void IdleStaticCircle(Collision2D::DynamicObject& o, const Collision2D::StaticCollisionCircle& c,
                        const std::uint8_t* layer) override {
    calls.push_back({"idle circle", o.GetSlot(), c.GetId(), *layer});
  }
  void IdleStaticLineSegment(Collision2D::DynamicObject& o, const Collision2D::StaticCollisionLineSegment& s,
                             const std::uint8_t* layer) override {
    calls.push_back({"idle segment", o.GetSlot(), s.GetId(), *layer});
  }
};

struct ObjectSetup {
  Math::Vector2D from, to;
  std::uint8_t collisionType = 1;
  std::uint8_t z = 0;
  std::uint8_t updateOnIdle = 0;
};

// A dynamic object with the actor's frame, moving from one position to
// another in the next pass; it may collide with every Z.
inline Collision2D::DynamicObject* AddObject(Collision2D::CollisionEngine& engine, std::uint8_t layer,
                                             Collision2D::CollisionActor* actor, const ObjectSetup& setup,
                                             std::uint32_t* idOut = nullptr) {
  auto* object = new Collision2D::DynamicObject();
  if (actor) object->AddCollisionData(actor, 0, 0);
  object->SetCollisionType(setup.collisionType);
  object->SetZCollision(setup.z);
  object->SetUpdateOnIdle(setup.updateOnIdle);
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int z = 0; z < 256; ++z) object->SetCanCollid(static_cast<std::uint8_t>(z), 1);
  const std::uint32_t id = engine.AddObject(object, layer, &setup.to);
  // The object is added at its target, and the start is set afterwards because that needs the id
  // the engine has just given out. The pair of positions then forms the motion from "from" to
  // "to".
  engine.SetObjectOldPosition(id, setup.from);
  if (idOut) *idOut = id;
  return object;
}

inline std::uint32_t AddStaticCircle(Collision2D::CollisionEngine& engine, std::uint8_t layer,
                                     const Math::Vector2D& centre, float radius, std::uint8_t z = 0) {
  auto* circle = new Collision2D::StaticCollisionCircle();
  circle->SetShape(new Math::Circle2D(centre, radius));
  circle->SetZCollision(z);
  return engine.AddObject(circle, layer, nullptr);
}

inline std::uint32_t AddStaticSegment(Collision2D::CollisionEngine& engine, std::uint8_t layer,
                                      const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z = 0) {
  auto* segment = new Collision2D::StaticCollisionLineSegment();
  segment->SetShape(new Math::LineSegment2D(a, b));
  segment->SetZCollision(z);
  return engine.AddObject(segment, layer, nullptr);
}

}  // namespace CollisionTest

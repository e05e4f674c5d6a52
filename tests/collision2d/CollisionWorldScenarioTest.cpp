// Whole frames through the engine with the real narrow phase: objects are
// moved the way the game moves them (a new position, then the pass) and
// the hit records are read as the game reads them.

#include <gtest/gtest.h>

#include "collision2d/Collision_CollisionEngine.h"
#include "tests/collision2d/CollisionPassSupport.h"

namespace {

using namespace Collision2D;
using CollisionTest::OneFrameActor;

class WorldScenarioTest : public CollisionTest::WorldFixture {
protected:
  CollisionEngine engine;
  // A 20 x 20 box around its origin, outlined by four segments.
  OneFrameActor box{HvxRect(10, -10, 10, -10), true};
};

TEST_F(WorldScenarioTest, FallingBoxMeetsTheGroundOnceInTheFrameOfContact) {
  engine.CreateLayer();
  engine.SetLayerPartition(0, {-200, -200}, 400, 400, 50);
  CollisionTest::AddStaticSegment(engine, 0, {-100, 150}, {100, 150});  // serial 1, far above
  const std::uint32_t groundId = CollisionTest::AddStaticSegment(engine, 0, {-100, 0}, {100, 0}, 4);
  auto* ground = static_cast<StaticCollisionLineSegment*>(engine.GetCollisionObject(groundId));
  ground->SetUserId(31);
  ground->SetOwner(500);
  std::uint32_t id = 0;
  // Falls 8 units a frame: the bottom edge passes the ground (y 0) in the
  // fifth frame, from 3 to -5; the box touches it at y = 10.
  CollisionTest::AddObject(engine, 0, &box.actor, {{0, 45}, {0, 45}}, &id);
  float y = 45;
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    y -= 8;
    engine.SetObjectPosition(id, {0, y});
    engine.Update(1.0f / 60.0f);
    const CollisionResults& results = *engine.GetCollisionResults(id);
    EXPECT_EQ(results.staticCircleHits.Used(), 0);
    EXPECT_EQ(results.geometricHits.Used(), 0);
    if (frame < 5) {
      EXPECT_EQ(results.staticLineSegmentHits.Used(), 0);
      continue;
    }
    ASSERT_EQ(results.staticLineSegmentHits.Used(), 1);
    const LNS_C& hit = results.staticLineSegmentHits[0];
    EXPECT_EQ(hit.id, MakeCollisionId(kStaticLineSegmentBase + ground->GetId(), 0, 4));
    EXPECT_EQ(hit.userId, 31u);
    EXPECT_EQ(hit.owner, 500u);
    EXPECT_NEAR(hit.contactPosition.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.contactPosition.y, 10.0f, 1e-3f);
    EXPECT_GE(hit.numberOfIntersectedPoints, 1);
    EXPECT_TRUE(engine.ObjectInCollision(id));
  }
}

TEST_F(WorldScenarioTest, TwoBoxesMeetingEachNameTheOther) {
  engine.CreateLayer();
  engine.SetLayerPartition(0, {-200, -200}, 400, 400, 50);
  std::uint32_t leftId = 0, rightId = 0;
  DynamicObject* left = CollisionTest::AddObject(engine, 0, &box.actor, {{-30.5f, 0}, {-30.5f, 0}, 1, 2}, &leftId);
  DynamicObject* right = CollisionTest::AddObject(engine, 0, &box.actor, {{30.5f, 0}, {30.5f, 0}, 1, 5}, &rightId);
  left->SetOwner(1001);
  right->SetOwner(1002);
  // 41 units apart, closing 12 a frame: they touch in the fourth frame.
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    engine.SetObjectPosition(leftId, {-30.5f + 6.0f * frame, 0});
    engine.SetObjectPosition(rightId, {30.5f - 6.0f * frame, 0});
    engine.Update(1.0f / 60.0f);
    const CollisionResults& a = *engine.GetCollisionResults(leftId);
    const CollisionResults& b = *engine.GetCollisionResults(rightId);
    EXPECT_EQ(a.staticLineSegmentHits.Used() + b.staticLineSegmentHits.Used(), 0);
    if (frame < 4) {
      EXPECT_EQ(a.geometricHits.Used(), 0);
      EXPECT_EQ(b.geometricHits.Used(), 0);
      continue;
    }
    ASSERT_EQ(a.geometricHits.Used(), 1);
    ASSERT_EQ(b.geometricHits.Used(), 1);
    EXPECT_EQ(a.geometricHits[0].id, rightId);
    EXPECT_EQ(a.geometricHits[0].owner, 1002u);
    EXPECT_EQ(b.geometricHits[0].id, leftId);
    EXPECT_EQ(b.geometricHits[0].owner, 1001u);
    // Each record holds its own object's pose within this frame's motion,
    // both at the same contact time.
    const float leftAt = a.geometricHits[0].contactPosition.x;
    EXPECT_GE(leftAt, -12.5f);
    EXPECT_LE(leftAt, -6.5f);
    EXPECT_FLOAT_EQ(b.geometricHits[0].contactPosition.x, -leftAt);
  }
}

}  // namespace

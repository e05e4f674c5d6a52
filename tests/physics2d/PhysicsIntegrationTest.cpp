#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/physics2d/BoxSceneSupport.h"
#include "tests/physics2d/PhysicsTestSupport.h"

using namespace Physics2D;
using PhysicsTest::BoxScene;

class Integration : public PhysicsTest::PhysicsFixture {};

// One frame of the objects' gravity, as the engine sees it: the velocity
// set by id is scaled, so the fall of one frame is scale * g * dt^2.
static float OneFrameOfFall(const BoxScene& scene) {
  return BoxScene::kScale * scene.Gravity() * BoxScene::kFrame * BoxScene::kFrame;
}

TEST_F(Integration, BoxRestingOnTheStaticBodyStaysAtRest) {
  BoxScene scene;
  const std::uint32_t id = scene.AddBox(100.0f, scene.Half());
  float deepest = 0.0f;
  float fastest = 0.0f;
  float highest = 0.0f;
  for (int frame = 0; frame < 600; ++frame) {
    scene.Frame();
    const Math::Vector2D p = scene.Body(id)->GetPosition();
    Math::Vector2D v;
    scene.Engine().GetRigidBodyVelocity(id, v);
    deepest = std::max(deepest, scene.Half() - p.y);
    highest = std::max(highest, p.y - scene.Half());
    fastest = std::max(fastest, v.Length());
    ASSERT_NEAR(p.x, 100.0f, 1e-3f) << "frame " << frame;
  }
  // The box sinks at most one frame's fall before it is pushed out, never
  // bounces off, and its speed stays within one frame of gravity.
  EXPECT_LE(deepest, OneFrameOfFall(scene) * 1.01f);
  EXPECT_LE(highest, OneFrameOfFall(scene));
  EXPECT_LE(fastest, scene.Gravity() * BoxScene::kFrame * 1.01f);
  EXPECT_LE(scene.Engine().GetContacts().size(), 2u + 2u * Physics2D::PhysicsEngine().GetKeptPerContactLimit());
}

TEST_F(Integration, StackOfBoxesSettles) {
  BoxScene scene;
  std::vector<std::uint32_t> column;
  // Dropped from a small height with gaps between them.
  for (int i = 0; i < 4; ++i) column.push_back(scene.AddBox(50.0f, scene.Half() + 10.0f + i * (2.0f * scene.Half() + 5.0f)));
  for (int frame = 0; frame < 600; ++frame) scene.Frame();

  const float band = 2.0f * OneFrameOfFall(scene);
  float previousTop = 0.0f;
  for (std::size_t i = 0; i < column.size(); ++i) {
    RigidBody* body = scene.Body(column[i]);
    const Math::Vector2D p = body->GetPosition();
    EXPECT_NEAR(p.x, 50.0f, 0.5f) << "box " << i;
    // Each box rests on the one below within a small overlap band.
    EXPECT_NEAR(p.y - scene.Half(), previousTop, band * (i + 1)) << "box " << i;
    previousTop = p.y + scene.Half();
    Math::Vector2D v;
    scene.Engine().GetRigidBodyVelocity(column[i], v);
    EXPECT_LT(v.Length(), scene.Gravity() * BoxScene::kFrame * 2.0f) << "box " << i;
  }
}

// A rigid body's set of forces driven by a script through its "Forces"
// table: a force added through the set pushes the body over a step of the
// engine and is taken away again; what the set refuses.

#include <gtest/gtest.h>

#include "halvex/script/Halvex_ScriptTables.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace script_forces_test {

using Halvex::GameObject;
using Halvex::ScriptTables::PushEngineObject;

class ScriptForcesTest : public HalvexTest::ScriptFixture {
protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    ball = new GameObject();
    ASSERT_TRUE(ball->AddPhysicalProperties(Physics2D::MassProperties(2, 1, {}), 0));
    body = physics->GetRigidBody(ball->GetPhysicsId()).Get();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetForces().PushToScript(L), 1);
    lua_setglobal(L, "forces");
    PushEngineObject(L, body);
    lua_setglobal(L, "body");
    push = new Physics2D::ConstantForce(Math::Vector2D(), Math::Vector2D(10, 0), 0, 0);
    Lua::MarkScriptMade(push.Get());
    PushEngineObject(L, push.Get());
    lua_setglobal(L, "push");
  }

  Core::SmartPtr<GameObject> ball;
  Physics2D::RigidBody* body = nullptr;
  Core::SmartPtr<Physics2D::Force> push;
};

TEST_F(ScriptForcesTest, AForceAddedThroughTheSetPushesTheBodyOverAStep) {
  ASSERT_EQ(Run(R"(
    assert(forces:GetBody() == body)
    pushId = forces:AddForce(push)
    assert(pushId == 0 and push:GetBody() == body)
    assert(select("#", forces:UpdateForces()) == 0)
  )"),
            "");
  physics->Update(0.5f);
  // 10 along x on a mass of 2 for half a second.
  EXPECT_GT(body->GetVelocity().x, 0.0f);
  EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-5f);
  EXPECT_EQ(push->GetEvaluatedForce(), Math::Vector2D(10, 0));
  const float pushed = body->GetVelocity().x;
  ASSERT_EQ(Run(R"(
    assert(forces:RemoveForce(pushId) == 1)
    assert(forces:RemoveForce(pushId) == 0)
    assert(forces:RemoveAllForces() == 1)
    assert(push:GetBody() == nil)
  )"),
            "");
  physics->Update(0.5f);
  EXPECT_NEAR(body->GetVelocity().x, pushed, 1e-4f);  // no force acts any more
}

TEST_F(ScriptForcesTest, TheSetRefusesWhatWouldNameTheWrongForceOrBody) {
  ASSERT_EQ(Run("pushId = forces:AddForce(push)"), "");
  Core::SmartPtr<GameObject> other = new GameObject();
  ASSERT_TRUE(other->AddPhysicalProperties(Physics2D::MassProperties(1, 1, {}), 0));
  PushEngineObject(L, physics->GetRigidBody(other->GetPhysicsId()).Get());
  lua_setglobal(L, "otherBody");
  PushEngineObject(L, physics.Get());
  lua_setglobal(L, "engine");
  lua_pushnumber(L, ball->GetPhysicsId());
  lua_setglobal(L, "bodyId");
  struct Case {
    const char* code;
    bool raises;
  };
  const Case cases[] = {
      {"forces:RemoveForce('first')", true},
      {"forces.AddForce(push, push)", true},  // a force is not a set
      {"forces.GetBody(push)", true},
      {"assert(forces:RemoveForce(0/0) == 0)", false},
      // The body's and the engine's own removals read force ids alike.
      {"assert(body:RemoveForce(0/0) == 0 and body:RemoveForce(-4294967296) == 0)", false},
      {"assert(engine:RemoveRigidBodyForce(bodyId, 0/0) == 0)", false},
      {"assert(engine:RemoveRigidBodyForce(bodyId, 4294967296) == 0)", false},
      {"assert(forces:RemoveForce(-4294967296) == 0 and forces:RemoveForce(4294967296) == 0)", false},
      {"assert(forces:RemoveForce(-1) == 0 and forces:RemoveForce(1/0) == 0)", false},
      {"assert(select('#', forces:AddForce(push)) == 0)", false},  // already acting on a body
      {"assert(select('#', forces:AddForce(body)) == 0 and select('#', forces:AddForce()) == 0)", false},
      {"forces:SetBody(otherBody); forces:SetBody(nil); forces:SetBody(5)", false},
      {"assert(forces:GetBody() == body)", false},
      {"assert(select('#', forces:RemoveForce()) == 0)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run(c.code);
    EXPECT_EQ(!error.empty(), c.raises) << error;
  }
  EXPECT_EQ(push->GetBody(), body);
  EXPECT_EQ(body->GetForces().GetBody(), body);
  // A set that is no body's own is not handed to scripts.
  Physics2D::Forces loose;
  EXPECT_EQ(loose.PushToScript(L), 0);
  loose.SetBody(body);
  EXPECT_EQ(loose.PushToScript(L), 0);
  // The set goes with its body.
  ball.Reset();
  EXPECT_NE(Run("forces:GetBody()"), "");
}

}  // namespace script_forces_test
}  // namespace

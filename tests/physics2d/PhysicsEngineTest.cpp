#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "physics2d/Physics2D_JointFixed.h"
#include "tests/physics2d/PhysicsTestSupport.h"

using namespace Physics2D;
using PhysicsTest::MakeBody;
using PhysicsTest::PhysicsFixture;

namespace {

Core::SmartPtr<Contact> MakeContact() {
  return Core::SmartPtr<Contact>(HVX_NEW Contact(Math::Vector2D(), Math::Vector2D(0.0f, 1.0f), Math::Vector2D(),
                                                 Math::Vector2D(), 0.0f, 0.3f, 0.5f, 0));
}

// The callback of these tests adds the contacts listed in the engine's
// user data: pairs of body ids.
void AddListedContacts(PhysicsEngine* engine, void* data) {
  for (const auto& pair : *static_cast<std::vector<std::pair<std::uint32_t, std::uint32_t>>*>(data)) {
    engine->AddContact(pair.first, pair.second, MakeContact());
  }
}

}  // namespace

class Engine : public PhysicsFixture {
protected:
  PhysicsEngine engine;
};

TEST_F(Engine, IdsAreReusedLastFreedFirst) {
  for (std::uint32_t expected = 1; expected <= 3; ++expected) EXPECT_EQ(engine.AddRigidBody(MakeBody()), expected);
  EXPECT_TRUE(engine.RemoveRigidBody(2));
  EXPECT_TRUE(engine.RemoveRigidBody(1));
  for (std::uint32_t bad : {0u, 1u, 9u}) EXPECT_FALSE(engine.RemoveRigidBody(bad)) << bad;
  EXPECT_EQ(engine.AddRigidBody(MakeBody()), 1u);
  EXPECT_EQ(engine.AddRigidBody(MakeBody()), 2u);
  EXPECT_EQ(engine.AddRigidBody(nullptr), 0u);
  EXPECT_EQ(engine.CloneRigidBody(7, nullptr), 0u);
  EXPECT_EQ(engine.CloneRigidBody(3, nullptr), 4u);

  RigidBody* staticBody = engine.GetOwnStaticBody();
  engine.Reset();
  EXPECT_EQ(engine.GetOwnStaticBody(), staticBody);
  EXPECT_EQ(engine.AddRigidBody(MakeBody()), 1u);
}

TEST_F(Engine, ByIdAccessorsScaleVelocitiesAndRefuseUnknownIds) {
  PhysicsEngine::SetScale(15.0f);
  const std::uint32_t id = engine.AddRigidBody(MakeBody());
  EXPECT_TRUE(engine.SetRigidBodyVelocity(id, Math::Vector2D(1.0f, 2.0f)));
  EXPECT_EQ(engine.GetRigidBody(id)->GetVelocity(), Math::Vector2D(15.0f, 30.0f));
  Math::Vector2D v;
  EXPECT_TRUE(engine.GetRigidBodyVelocity(id, v));
  EXPECT_EQ(v, Math::Vector2D(1.0f, 2.0f));
  Math::Vector2D untouched(7.0f, 7.0f);
  EXPECT_FALSE(engine.GetRigidBodyVelocity(id + 1, untouched));
  EXPECT_EQ(untouched, Math::Vector2D(7.0f, 7.0f));
  EXPECT_FALSE(engine.SetRigidBodyPosition(0, Math::Vector2D()));
  std::uint32_t forceId = 99;
  EXPECT_FALSE(engine.AddRigidBodyForce(id, nullptr, forceId));

  PhysicsEngine::SetScale(0.0f);
  EXPECT_EQ(PhysicsEngine::GetScale(), 15.0f);
  for (float bad : {0.0f, -1.0f}) PhysicsEngine::SetMaximumSimulationStep(bad);
  EXPECT_EQ(PhysicsEngine::GetMaximumSimulationStep(), 0.02f);
  engine.SetAccuracy(3);
  EXPECT_EQ(engine.GetAccuracy(), 10u);
}

TEST_F(Engine, StepIsClampedAndInverseFollowsDt) {
  struct Case {
    float dt;
    float step;
    float inverse;
  } cases[] = {{0.05f, 0.02f, 50.0f}, {0.0f, 0.0f, 0.0f}, {0.01f, 0.01f, 100.0f}};
  for (const auto& c : cases) {
    engine.Update(c.dt);
    EXPECT_EQ(PhysicsEngine::GetSimulationStep(), c.step) << c.dt;
    EXPECT_EQ(PhysicsEngine::GetSimulationInverseStep(), c.inverse) << c.dt;
  }
}

TEST_F(Engine, RemovingABodyReattachesJointsAndDropsContacts) {
  const std::uint32_t a = engine.AddRigidBody(MakeBody());
  const std::uint32_t b = engine.AddRigidBody(MakeBody());
  RigidBody* bodyA = engine.GetRigidBody(a).Get();
  Core::SmartPtr<Joint> weld(HVX_NEW JointFixed(0.5f));
  ASSERT_TRUE(engine.AddJoint(a, b, weld));
  EXPECT_FALSE(engine.AddJoint(0, 0, Core::SmartPtr<Joint>(HVX_NEW JointFixed(0.5f))));
  EXPECT_FALSE(engine.AddContact(0, 9, MakeContact()));
  auto c = engine.AddContact(a, 0, MakeContact());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetBody2(), engine.GetOwnStaticBody());

  EXPECT_TRUE(engine.RemoveRigidBody(a));
  EXPECT_EQ(weld->GetBody1(), engine.GetOwnStaticBody());
  EXPECT_NE(weld->GetBody1(), bodyA);
  EXPECT_TRUE(engine.GetContacts().empty());
  EXPECT_TRUE(engine.RemoveRigidBody(b));
  ASSERT_EQ(engine.GetJoints().size(), 1u);
  EXPECT_EQ(weld->GetBody2(), engine.GetOwnStaticBody());
  engine.Update(0.02f);  // both ends static: rows that move nothing
}

TEST_F(Engine, ContactMatchingKeepsSharedNonStaticBodiesWithinLimits) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  engine.SetContactListUpdate(&AddListedContacts);
  engine.SetContactListUpdateData(&pairs);
  const std::uint32_t a = engine.AddRigidBody(MakeBody());
  const std::uint32_t b = engine.AddRigidBody(MakeBody());
  const std::uint32_t c = engine.AddRigidBody(MakeBody());

  // Frame 1: 30 contacts of A on the ground, 2 of C on B, 2 of the ground on C.
  pairs.assign(30, {a, 0});
  pairs.insert(pairs.end(), 2, {c, b});
  pairs.insert(pairs.end(), 2, {0, c});
  engine.PostCollisionUpdate(0.02f);
  EXPECT_EQ(engine.GetContacts().size(), 34u);

  // Frame 2: one new contact A-B keeps 25 of A's (first body A); one new
  // B-ground contact keeps nothing (shares only the static body).
  pairs = {{a, b}, {b, 0}};
  engine.PostCollisionUpdate(0.02f);
  EXPECT_EQ(engine.GetContacts().size(), 2u + 25u);

  // A frame without contacts drops them all.
  pairs.clear();
  engine.PostCollisionUpdate(0.02f);
  EXPECT_TRUE(engine.GetContacts().empty());
}

TEST_F(Engine, ContactMatchingStopsAfterTheTotalLimit) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  engine.SetContactListUpdate(&AddListedContacts);
  engine.SetContactListUpdateData(&pairs);
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 30; ++i) ids.push_back(engine.AddRigidBody(MakeBody()));
  for (std::uint32_t id : ids) pairs.insert(pairs.end(), 30, {id, 0});  // 900 contacts
  engine.PostCollisionUpdate(0.02f);
  // One new contact per body: 25 kept each until 500 are kept (20 bodies).
  pairs.clear();
  for (std::uint32_t id : ids) pairs.push_back({id, 0});
  engine.PostCollisionUpdate(0.02f);
  EXPECT_EQ(engine.GetContacts().size(), 30u + 500u);
}

// Which previous contacts a new one keeps, and in what order: those with the
// same first body or the same second body, in their list order, each once.
TEST_F(Engine, ContactMatchingKeepsPreviousContactsInListOrder) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  engine.SetContactListUpdate(&AddListedContacts);
  engine.SetContactListUpdateData(&pairs);
  const std::uint32_t a = engine.AddRigidBody(MakeBody());
  const std::uint32_t b = engine.AddRigidBody(MakeBody());
  const std::uint32_t c = engine.AddRigidBody(MakeBody());
  pairs = {{a, c}, {c, b}, {b, a}, {a, b}, {0, b}, {a, 0}, {c, 0}};
  engine.PostCollisionUpdate(0.02f);
  std::vector<const Contact*> previous;
  for (const auto& contact : engine.GetContacts()) previous.push_back(contact.Get());
  ASSERT_EQ(previous.size(), 7u);

  // (a, b) keeps 0, 1, 3, 4 and 5; (b, a) then keeps 2; (0, c) keeps none
  // (its first side is static, and no previous contact has c second).
  pairs = {{a, b}, {b, a}, {0, c}};
  engine.PostCollisionUpdate(0.02f);
  const auto& now = engine.GetContacts();
  ASSERT_EQ(now.size(), 3u + 6u);
  const std::size_t order[] = {0, 1, 3, 4, 5, 2};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(now[3 + k].Get(), previous[order[k]]) << "kept contact " << k;
}

// A kept contact stops any approach along its normal wherever its bodies
// have gone, so it is kept only while they stay where they met: a body that
// walked on, jumped off or slid along its partner lets it go; two bodies
// that moved together, or one that only settled, keep it.
TEST_F(Engine, AKeptContactIsLetGoOnceItsBodiesHaveMovedApart) {
  struct Case {
    const char* what;
    Math::Vector2D moveA, moveB;
    bool onStatic;  // the contact's second side is the static body, not B
    float travel;   // the engine's setting; negative leaves the default
    bool kept;
  } cases[] = {
      {"settled a little on the ground", {0.5f, -0.5f}, {}, true, -1.0f, true},
      {"walked on along the ground", {2.0f, 0.0f}, {}, true, -1.0f, false},
      {"jumped off the ground", {0.0f, 1.5f}, {}, true, -1.0f, false},
      {"went round into the ground", {-0.8f, -0.8f}, {}, true, -1.0f, false},
      {"rode along on the other body", {5.0f, 3.0f}, {5.0f, 3.0f}, false, -1.0f, true},
      {"left behind by the other body", {}, {0.0f, -2.0f}, false, -1.0f, false},
      {"walked far with no bound set", {50.0f, 0.0f}, {}, true, 3.4e38f, true},
      {"walked within a larger bound", {4.0f, 0.0f}, {}, true, 5.0f, true},
  };
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const Case& c : cases) {
    PhysicsEngine world;
    world.SetContactListUpdate(&AddListedContacts);
    world.SetContactListUpdateData(&pairs);
    if (c.travel >= 0.0f) world.SetKeptContactTravel(c.travel);
    const std::uint32_t a = world.AddRigidBody(MakeBody());
    const std::uint32_t b = world.AddRigidBody(MakeBody());
    pairs = {{a, c.onStatic ? 0u : b}};
    world.PostCollisionUpdate(0.02f);
    ASSERT_EQ(world.GetContacts().size(), 1u) << c.what;
    const Contact* first = world.GetContacts()[0].Get();
    world.SetRigidBodyPosition(a, c.moveA);
    world.SetRigidBodyPosition(b, c.moveB);
    // The next frame's contact shares body A with the first one.
    pairs = {{a, 0}};
    world.PostCollisionUpdate(0.02f);
    const auto& now = world.GetContacts();
    EXPECT_EQ(now.size() == 2 && now[1].Get() == first, c.kept) << c.what;
  }
  // Bounds that are no distance are refused.
  engine.SetKeptContactTravel(-1.0f);
  engine.SetKeptContactTravel(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(engine.GetKeptContactTravel(), PhysicsEngine::kDefaultKeptContactTravel);
}

TEST_F(Engine, PostCollisionPushesOutOfPenetrationWithoutTouchingVelocity) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> none;
  const std::uint32_t id = engine.AddRigidBody(MakeBody());
  engine.SetRigidBodyVelocity(id, Math::Vector2D(0.0f, -1.0f));
  struct Penetrating {
    std::uint32_t id;
    static void Add(PhysicsEngine* e, void* data) {
      const std::uint32_t body = static_cast<Penetrating*>(data)->id;
      e->AddContact(body, 0, Core::SmartPtr<Contact>(HVX_NEW Contact(
                                 Math::Vector2D(), Math::Vector2D(0.0f, 1.0f), e->GetRigidBody(body)->GetPosition(),
                                 Math::Vector2D(), 0.25f, 0.3f, 0.5f, 0)));
    }
  } penetrating{id};
  engine.SetContactListUpdate(&Penetrating::Add);
  engine.SetContactListUpdateData(&penetrating);
  engine.PostCollisionUpdate(0.02f);
  RigidBody* body = engine.GetRigidBody(id).Get();
  EXPECT_NEAR(body->GetPosition().y, 0.25f, 1e-5f);
  EXPECT_EQ(body->GetVelocity().y, -1.0f);
  // The correction is not in the integrator: the next step starts from the
  // uncorrected pose.
  EXPECT_EQ(body->GetPositionIntegrator()->GetState()[1], 0.0f);
  EXPECT_FALSE(engine.GetSolver().IsPostCollision());
}

namespace {

// A small scene: a row of boxes on the ground, kicked sideways, with
// contacts rebuilt every frame. The hash covers every pose of every frame.
std::uint64_t RunScene(int frames) {
  PhysicsEngine engine;
  engine.SetAccuracy(150);
  PhysicsEngine::SetScale(15.0f);
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 5; ++i) {
    auto body = MakeBody(1.0f, 0.5f);
    body->SetPosition(Math::Vector2D(2.0f * i, 0.5f));
    ids.push_back(engine.AddRigidBody(body));
    engine.SetRigidBodyVelocity(ids.back(), Math::Vector2D(0.3f * i, -0.2f));
    engine.SetRigidBodyAngularVelocity(ids.back(), 10.0f * i);
  }
  struct Scene {
    std::vector<std::uint32_t>* ids;
    static void Add(PhysicsEngine* e, void* data) {
      for (std::uint32_t id : *static_cast<Scene*>(data)->ids) {
        RigidBody* body = e->GetRigidBody(id).Get();
        const float depth = 0.5f - body->GetPosition().y;
        if (depth <= 0.0f) continue;
        const Math::Vector2D p = body->GetPosition();
        for (float dx : {-0.5f, 0.5f}) {
          e->AddContact(id, 0, Core::SmartPtr<Contact>(HVX_NEW Contact(Math::Vector2D(p.x + dx, 0.0f),
                                                                       Math::Vector2D(0.0f, 1.0f), p, Math::Vector2D(),
                                                                       depth, 0.3f, 0.5f, 0)));
        }
      }
    }
  } scene{&ids};
  engine.SetContactListUpdate(&Scene::Add);
  engine.SetContactListUpdateData(&scene);
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](float value) {
    hash ^= PhysicsTest::Bits(value);
    hash *= 1099511628211ull;
  };
  for (int frame = 0; frame < frames; ++frame) {
    for (std::uint32_t id : ids) {
      Math::Vector2D v;
      engine.GetRigidBodyVelocity(id, v);
      engine.SetRigidBodyVelocity(id, v + Math::Vector2D(0.0f, -9.8f / 60.0f));
    }
    engine.Update(1.0f / 60.0f);
    engine.PostCollisionUpdate(1.0f / 60.0f);
    for (std::uint32_t id : ids) {
      RigidBody* body = engine.GetRigidBody(id).Get();
      mix(body->GetPosition().x);
      mix(body->GetPosition().y);
      mix(body->GetOrientationRadians());
    }
  }
  return hash;
}

}  // namespace

TEST_F(Engine, SameSceneGivesTheSamePosesBitForBit) {
  const std::uint64_t first = RunScene(300);
  const std::uint64_t second = RunScene(300);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, RunScene(299));
}

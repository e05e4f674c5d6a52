// The contact callback: collision results of objects with rigid bodies
// become physics contacts, one per intersected point, from each side of a
// moving pair and against the static body for static geometry. The
// callback keeps its working lists from frame to frame.

#include <gtest/gtest.h>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_Records.h"
#include "halvex/Halvex_Game.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {

using Halvex::GameObject;

class ContactTest : public HalvexTest::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    physics->SetContactListUpdate(&Halvex::Game::ContactCallback);
    physics->SetContactListUpdateData(nullptr);  // no game: the default rule
  }

  Core::SmartPtr<GameObject> Box(Halvex::Layer& layer, const char* name, Math::Vector2D at) {
    Core::SmartPtr<GameObject> object = new GameObject();
    object->SetName(name);
    object->SetPosition(at);
    object->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
    object->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
    layer.AddGameObject(object.Get());
    return object;
  }

  static std::int32_t Points(const Halvex::CollisionResultsHandle& results) {
    std::int32_t points = 0;
    for (std::uint32_t h = 0; h < results.GetNumberOfCollidedSprites(true); ++h) {
      const Collision2D::DGEO_C* hit = results.GetCollidedSpriteData(h);
      for (int s = 0; s < hit->lineSegments.Used(); ++s) points += hit->lineSegments[s].numberOfIntersectedPoints;
      for (int s = 0; s < hit->circles.Used(); ++s) points += hit->circles[s].numberOfIntersectedPoints;
    }
    for (std::uint32_t i = 0; i < results.GetNumberOfCollidedLineSegments(); ++i) {
      points += results.GetCollidedLineSegmentData(i)->numberOfIntersectedPoints;
    }
    return points;
  }

  // Where the owner's results put the collided object: its own record of
  // the hit (the last, if it lists the pair twice), else its position.
  static Math::Vector2D RecordOf(const GameObject& owner, const GameObject* collided) {
    const Halvex::CollisionResultsHandle results = owner.GetCollisionResults();
    Math::Vector2D found = owner.GetPosition();
    for (std::uint32_t k = 0; k < results.GetNumberOfCollidedSprites(true); ++k) {
      if (results.GetCollidedSprite(k, true) == collided) found = results.GetCollidedSpriteData(k)->contactPosition;
    }
    return found;
  }

  HalvexTest::BoxActor box;
};

TEST_F(ContactTest, AMovingPairGivesContactsFromBothSides) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> left = Box(layer, "left", {-30, 0}), right = Box(layer, "right", {30, 0});
  collision->Update(1.0f / 60);
  left->SetPosition(-5, 0);
  right->SetPosition(5, 0);
  collision->Update(1.0f / 60);
  const std::int32_t fromLeft = Points(left->GetCollisionResults());
  const std::int32_t fromRight = Points(right->GetCollisionResults());
  ASSERT_GT(fromLeft, 0);
  ASSERT_GT(fromRight, 0);
  physics->PostCollisionUpdate(1.0f / 60);
  ASSERT_EQ(physics->GetContacts().size(), static_cast<std::size_t>(fromLeft + fromRight));
  // Each contact is anchored on the other side at the other's own record of
  // the hit.
  const Math::Vector2D leftOnRight = RecordOf(*right, left.Get());
  const Math::Vector2D rightOnLeft = RecordOf(*left, right.Get());
  ASSERT_NE(leftOnRight, right->GetPosition());
  int leftFirst = 0;
  for (const auto& contact : physics->GetContacts()) {
    const bool fromLeftSide = contact->GetBody1()->GetData() == left.Get();
    EXPECT_EQ(contact->GetAnchor2(), fromLeftSide ? leftOnRight : rightOnLeft);
    EXPECT_EQ(contact->GetAnchor1(), fromLeftSide ? rightOnLeft : leftOnRight);
    EXPECT_EQ(contact->GetUserFlag(), 1);
    EXPECT_FLOAT_EQ(contact->GetRestitution(), 0.3f);
    EXPECT_FLOAT_EQ(contact->GetFriction(), 0.5f);
    const auto* first = static_cast<GameObject*>(contact->GetBody1()->GetData());
    const auto* second = static_cast<GameObject*>(contact->GetBody2()->GetData());
    EXPECT_NE(first, second);
    if (first == left.Get()) ++leftFirst;
  }
  EXPECT_EQ(leftFirst, fromLeft);
}

TEST_F(ContactTest, StaticGeometryPushesAgainstTheStaticBody) {
  Halvex::Layer& layer = MakeLayer();
  layer.AddCollisionData(Math::Vector2D(-100, 0), Math::Vector2D(100, 0), 0, 31);
  Core::SmartPtr<GameObject> falling = Box(layer, "falling", {0, 45});
  float y = 45;
  std::int32_t points = 0;
  for (int frame = 1; frame <= 5 && points == 0; ++frame) {
    y -= 8;
    falling->SetPosition(0, y);
    collision->Update(1.0f / 60);
    points = Points(falling->GetCollisionResults());
  }
  ASSERT_GT(points, 0);
  EXPECT_TRUE(falling->GetCollisionResults().IsCollidedWithLineSegment(31));
  physics->PostCollisionUpdate(1.0f / 60);
  ASSERT_EQ(physics->GetContacts().size(), static_cast<std::size_t>(points));
  for (const auto& contact : physics->GetContacts()) {
    EXPECT_EQ(contact->GetUserFlag(), 0);
    EXPECT_EQ(contact->GetBody1()->GetData(), falling.Get());
    EXPECT_EQ(contact->GetBody2()->GetData(), nullptr);
  }
}

// Frames of different sizes in a row, each with new objects (which may
// take the addresses of the ones freed before them): every contact is
// anchored at its own pair's records, never at a record of an earlier
// frame.
TEST_F(ContactTest, EveryFrameAnchorsOnItsOwnPairsAlone) {
  Halvex::Layer& layer = MakeLayer();
  for (int pairs : {10, 3, 10, 1}) {
    SCOPED_TRACE(pairs);
    std::vector<Core::SmartPtr<GameObject>> objects;
    // Pairs 75 apart in two rows, each pair closing from 50 to 10 apart:
    // only partners meet.
    for (int i = 0; i < pairs; ++i) {
      const float x = -150.0f + 75.0f * static_cast<float>(i % 5), y = i < 5 ? -100.0f : 100.0f;
      objects.push_back(Box(layer, "left", {x - 25, y}));
      objects.push_back(Box(layer, "right", {x + 25, y}));
    }
    layer.InternalUpdate(1.0f / 60);
    collision->Update(1.0f / 60);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      Math::Vector2D at = objects[i]->GetPosition();
      at.x += i % 2 == 0 ? 20.0f : -20.0f;
      objects[i]->SetPosition(at);
    }
    collision->Update(1.0f / 60);
    physics->PostCollisionUpdate(1.0f / 60);

    std::size_t points = 0;
    for (const auto& object : objects) points += static_cast<std::size_t>(Points(object->GetCollisionResults()));
    ASSERT_GT(points, 0u);
    ASSERT_EQ(physics->GetContacts().size(), points);
    for (const auto& contact : physics->GetContacts()) {
      const auto* first = static_cast<GameObject*>(contact->GetBody1()->GetData());
      const auto* second = static_cast<GameObject*>(contact->GetBody2()->GetData());
      ASSERT_TRUE(first && second);
      EXPECT_EQ(contact->GetAnchor1(), RecordOf(*first, second));
      EXPECT_EQ(contact->GetAnchor2(), RecordOf(*second, first));
    }
    for (const auto& object : objects) {
      physics->RemoveRigidBody(object->GetPhysicsId());
      layer.RemoveGameObject(object.Get());
    }
    layer.InternalUpdate(1.0f / 60);
  }
}

}  // namespace

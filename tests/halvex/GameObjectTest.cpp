// Game objects: ids, node placement, pose setters that carry the collision
// object, the rigid body and mounted objects along, life time, the
// collision and physics glue, and the stale collision id a released
// object must not keep.

#include <gtest/gtest.h>

#include <cmath>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_Records.h"
#include "core/Core_File.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {

using Halvex::GameObject;
using HalvexTest::BoxActor;
using HalvexTest::Recorder;

// Sends a point in the object's own space through its node's local transformation and drops z, so
// a test can ask where that point lands. Only the local transformation is applied, so no parent
// node takes part, and the node must exist because it is dereferenced unchecked.
Math::Vector2D NodeMaps(const GameObject& object, float x, float y) {
  const Math::Vector3D p = *object.GetNode()->GetLocalTransformation() * Math::Vector3D(x, y, 0.0f);
  return Math::Vector2D(p.x, p.y);
}

// Adds nothing to the fixture but a suite name. SetUp runs before each test, so engines, id
// counter and journal start fresh and the exact ids and counts expected below hold whatever ran
// before.
class GameObjectTest : public HalvexTest::EngineFixture {};

TEST_F(GameObjectTest, IdsComeFromOneCounterThatResetsToZero) {
  Core::SmartPtr<GameObject> a = new GameObject(), b = new GameObject();
  EXPECT_EQ(a->GetID(), 0u);
  EXPECT_EQ(b->GetID(), 1u);
  // A clone draws its id from the same counter as a new object instead of taking over the id of
  // its source.
  Core::SmartPtr<GameObject> copy = static_cast<GameObject*>(a->Clone());
  EXPECT_EQ(copy->GetID(), 2u);
  GameObject::ResetIDCounter();
  Core::SmartPtr<GameObject> c = new GameObject();
  // The object a is still alive with id 0 here, so ids are unique only between two resets.
  EXPECT_EQ(c->GetID(), 0u);
}

TEST_F(GameObjectTest, NodePlacesTheCentreAtThePosition) {
  struct Case {
    Math::Vector2D scale, local, world;
  };
  // The node scales first and then takes off the unscaled centre, so a point lands at local *
  // scale - centre + position. At scale 1 the point (0, 0) gives 0 - 16 + 100 = 84 and 0 - 16 + 50
  // = 34. At scale 2 the point (8, 8) gives 16 - 16 + 100 = 100, so there it is (8, 8), not (16,
  // 16), that sits on the position.
  const Case cases[] = {
      {{1, 1}, {16, 16}, {100, 50}},
      {{1, 1}, {0, 0}, {84, 34}},
      {{2, 2}, {8, 8}, {100, 50}},
  };
  for (const Case& c : cases) {
    Core::SmartPtr<GameObject> object = new GameObject();
    object->SetCenter(16, 16);
    object->SetPosition(100, 50);
    object->SetScale(c.scale.x, c.scale.y);
    const Math::Vector2D at = NodeMaps(*object, c.local.x, c.local.y);
    EXPECT_NEAR(at.x, c.world.x, 1e-4f) << c.local.x << "," << c.local.y << " scale " << c.scale.x;
    EXPECT_NEAR(at.y, c.world.y, 1e-4f) << c.local.x << "," << c.local.y << " scale " << c.scale.x;
  }
  // Turning goes about the centre: the centre stays at the position.
  Core::SmartPtr<GameObject> turned = new GameObject();
  turned->SetCenter(16, 16);
  turned->SetPosition(100, 50);
  turned->SetRotationAngle(90);
  // The origin lies (-16, -16) from the centre. A quarter turn takes (x, y) to (-y, x), here (16,
  // -16), which puts the origin at (116, 34). A turn the other way would give (84, 66), so this
  // also pins the sense of rotation.
  const Math::Vector2D centre = NodeMaps(*turned, 16, 16), origin = NodeMaps(*turned, 0, 0);
  EXPECT_NEAR(centre.x, 100, 1e-4f);
  EXPECT_NEAR(centre.y, 50, 1e-4f);
  EXPECT_NEAR(origin.x, 116, 1e-4f);
  EXPECT_NEAR(origin.y, 34, 1e-4f);
}

TEST_F(GameObjectTest, PoseSettersCarryTheCollisionObjectAndTheBody) {
  BoxActor box;
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> object = new GameObject();
  object->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
  ASSERT_NE(object->GetCollisionId(), 0u);
  // Collision object and body are both attached before the first setter runs, so each setter below
  // has two followers to update.
  ASSERT_TRUE(object->AddPhysicalProperties(Physics2D::MassProperties(1, 1, {}), 0));
  Collision2D::DynamicObject* dynamic = object->GetCollisionObject();
  ASSERT_NE(dynamic, nullptr);
  Core::SmartPtr<Physics2D::RigidBody> body = physics->GetRigidBody(object->GetPhysicsId());
  ASSERT_TRUE(body);

  object->SetPosition(30, 40);
  EXPECT_EQ(dynamic->position, Math::Vector2D(30, 40));
  EXPECT_EQ(body->GetPosition(), Math::Vector2D(30, 40));
  // The old position goes to its own field in the collision object, but the body has its current
  // position moved, so it leaves (30, 40) for (31, 41).
  object->SetOldPosition(31, 41);
  EXPECT_EQ(dynamic->oldPosition, Math::Vector2D(31, 41));
  EXPECT_EQ(body->GetPosition(), Math::Vector2D(31, 41));
  object->SetRotationAngle(45);
  EXPECT_FLOAT_EQ(dynamic->orientation, 45);
  EXPECT_NEAR(body->GetOrientation(), 45, 1e-3f);
  // A direction is turned into an angle in degrees: (0, 1) points along the y axis, which is 90,
  // and the body gets the same angle.
  object->SetDirection(0, 1);
  EXPECT_NEAR(object->GetRotationAngle(), 90, 1e-4f);
  EXPECT_NEAR(body->GetOrientation(), 90, 1e-3f);
  object->SetCenter(5, 6);
  EXPECT_EQ(dynamic->center, Math::Vector2D(5, 6));
  Physics2D::MassProperties mass;
  // The body was made with a default centre of mass, so (5, 6) can only have come from SetCenter.
  ASSERT_TRUE(physics->GetMassProperties(object->GetPhysicsId(), mass));
  EXPECT_EQ(mass.GetCenterOfMass(), Math::Vector2D(5, 6));
}

TEST_F(GameObjectTest, MountedObjectsFollowRigidly) {
  Core::SmartPtr<GameObject> support = new GameObject(), mid = new GameObject(), tip = new GameObject();
  mid->SetPosition(10, 0);
  tip->SetPosition(20, 0);
  support->Mount(mid.Get());
  // Mounting builds a chain, support to mid to tip, so tip can follow support only if mid passes
  // each move on.
  mid->Mount(tip.Get());
  support->Mount(support.Get());  // ignored
  EXPECT_EQ(support->GetMountsCount(), 1u);

  // Mounted objects move by the support's change of position, not to its position: the step of
  // (10, 0) takes mid from 10 to 20 and tip from 20 to 30.
  support->SetPosition(10, 0);
  EXPECT_EQ(mid->GetPosition(), Math::Vector2D(20, 0));
  EXPECT_EQ(tip->GetPosition(), Math::Vector2D(30, 0));

  // A quarter turn about the support's position turns the whole tree.
  support->SetPosition(0, 0);
  // Moving the support back to the origin has put mid at (10, 0) and tip at (20, 0) again. The
  // turn takes them to (0, 10) and (0, 20) and adds 90 to their own angles of 0.
  support->SetRotationAngle(90);
  EXPECT_NEAR(mid->GetPosition().x, 0, 1e-4f);
  EXPECT_NEAR(mid->GetPosition().y, 10, 1e-4f);
  EXPECT_NEAR(tip->GetPosition().x, 0, 1e-4f);
  EXPECT_NEAR(tip->GetPosition().y, 20, 1e-4f);
  EXPECT_FLOAT_EQ(mid->GetRotationAngle(), 90);
  EXPECT_FLOAT_EQ(tip->GetRotationAngle(), 90);

  // The same angle again moves nothing.
  support->SetRotationAngle(90);
  // Mounts turn by the change of angle, which is 0 here. If the full 90 were applied again, tip
  // would go from (0, 20) to (-20, 0).
  EXPECT_NEAR(tip->GetPosition().y, 20, 1e-4f);

  Core::SmartPtr<GameObject> stranger = new GameObject();
  support->UnMount(stranger.Get());
  EXPECT_EQ(support->GetMountsCount(), 1u);
  support->UnMount(mid.Get());
  EXPECT_FALSE(mid->IsMounted());
  support->SetPosition(100, 100);
  // Once unmounted, mid keeps the place it had. Still mounted, it would have gone along by (100,
  // 100) and have y at 110.
  EXPECT_NEAR(mid->GetPosition().y, 10, 1e-4f);
}

TEST_F(GameObjectTest, LifeTimeEndsOnTheUpdateThatPassesIt) {
  Core::SmartPtr<Recorder> object = new Recorder("timed");
  object->SetLifeTime(2.0f);
  // Four steps of 0.5 bring the age to exactly 2.0, as 0.5 has no rounding error in binary. An age
  // equal to the life time has not passed it, so the object lives on.
  for (int i = 1; i <= 4; ++i) object->InternalUpdate(0.5f);
  EXPECT_FLOAT_EQ(object->GetAge(), 2.0f);
  EXPECT_FALSE(object->IsDestroyRequested());
  EXPECT_EQ(object->updates, 4);
  object->InternalUpdate(0.5f);
  EXPECT_TRUE(object->IsDestroyRequested());
  // The fifth step takes the age past 2.0 and asks for destruction without running Update or
  // ApplyRenderState, so both counts stay at 4.
  EXPECT_EQ(object->updates, 4);
  EXPECT_EQ(object->renderStates, 4);

  Core::SmartPtr<Recorder> forever = new Recorder("forever");
  for (int i = 0; i < 10; ++i) forever->InternalUpdate(0.5f);
  // Without a life time the age is not even counted: it stays 0 after ten steps while the updates
  // run as usual.
  EXPECT_EQ(forever->GetAge(), 0.0f);
  EXPECT_EQ(forever->updates, 10);
}

TEST_F(GameObjectTest, RigidBodyGlue) {
  Core::SmartPtr<GameObject> object = new GameObject();
  // With no body attached, the calls that need one return false and leave the object usable.
  EXPECT_FALSE(object->RemovePhysicalProperties());
  Math::Vector2D v;
  EXPECT_FALSE(object->GetVelocity(v));
  EXPECT_FALSE(object->SetSpeed(5));
  object->SetPosition(7, 8);
  ASSERT_TRUE(object->AddPhysicalProperties(Physics2D::MassProperties(1, 1, {}), 0));
  const std::uint32_t first = object->GetPhysicsId();
  // A second body is refused while one is attached; the first keeps its id and its mass.
  EXPECT_FALSE(object->AddPhysicalProperties(Physics2D::MassProperties(2, 2, {}), 0));
  EXPECT_EQ(object->GetPhysicsId(), first);
  // The body starts at the pose the object already had, so a position set before the body was
  // added is not lost.
  EXPECT_EQ(physics->GetRigidBody(first)->GetPosition(), Math::Vector2D(7, 8));
  EXPECT_EQ(physics->GetRigidBody(first)->GetData(), object.Get());

  ASSERT_TRUE(object->SetVelocity({3, 4}));
  // SetSpeed keeps the direction and changes the length. The vector (3, 4) already has length 5,
  // so it must come back the same.
  ASSERT_TRUE(object->SetSpeed(5));
  ASSERT_TRUE(object->GetVelocity(v));
  EXPECT_NEAR(v.x, 3, 1e-4f);
  EXPECT_NEAR(v.y, 4, 1e-4f);
  // The counterpart of SetSpeed: the direction changes and the speed of 5 stays, which gives (0,
  // 5).
  ASSERT_TRUE(object->SetVelocityDirection(0, 1));
  ASSERT_TRUE(object->GetVelocity(v));
  EXPECT_NEAR(v.x, 0, 1e-4f);
  EXPECT_NEAR(v.y, 5, 1e-4f);

  // The body's simulated pose comes back into the object.
  physics->Update(0.02f);
  // The object started at y = 8 and moves at 5 units a second for 0.02 s, so it gains 0.1.
  EXPECT_NEAR(object->GetPosition().y, 8.1f, 1e-3f);
  EXPECT_TRUE(object->RemovePhysicalProperties());
  EXPECT_EQ(object->GetPhysicsId(), 0u);
}

TEST_F(GameObjectTest, ACollisionPassNamesTheOtherObject) {
  BoxActor box;
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> left = new GameObject(), right = new GameObject(), loner = new GameObject();
  left->SetName("left");
  right->SetName("right");
  // The centres are 60 apart here, too far for the boxes to meet; the later positions bring them
  // to 10 apart, where they overlap.
  left->SetPosition(-30, 0);
  right->SetPosition(30, 0);
  left->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
  right->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
  layer.AddGameObject(left.Get());
  layer.AddGameObject(right.Get());
  collision->Update(1.0f / 60);
  EXPECT_FALSE(left->ObjectInCollision());

  left->SetPosition(-5, 0);
  right->SetPosition(5, 0);
  // Moving the objects records nothing by itself; the results come from a collision pass, so
  // another one has to run after the move.
  collision->Update(1.0f / 60);
  ASSERT_TRUE(left->ObjectInCollision());
  const Halvex::CollisionResultsHandle results = left->GetCollisionResults();
  ASSERT_EQ(results.GetNumberOfCollidedSprites(true), 1u);
  EXPECT_EQ(results.GetCollidedSprite(0, true), right.Get());
  EXPECT_TRUE(results.IsCollidedWithSprite("right", true));
  // The names searched are those of the objects that were hit, so an object does not find itself
  // in its own results.
  EXPECT_FALSE(results.IsCollidedWithSprite("left", true));
  EXPECT_EQ(results.GetCollidedSpriteData(1), nullptr);  // past the count
  EXPECT_EQ(right->GetCollisionResults().GetCollidedSprite(0, true), left.Get());
  // The shape queries agree with the record of the segments that met.
  const Collision2D::DGEO_C* hit = results.GetCollidedSpriteData(0);
  ASSERT_GE(hit->lineSegments.Used(), 1);
  // Each entry pairs a segment of the other object with the segments of this one that it met. The
  // two ids are read from the record, so the queries below don't depend on how the box numbers its
  // sides.
  const std::uint32_t theirs = hit->lineSegments[0].userId, mine = hit->lineSegments[0].myLineSegmentUserId[0];
  EXPECT_TRUE(results.IsCollidedWithSpriteLineSegment(theirs));
  EXPECT_FALSE(results.IsCollidedWithSpriteLineSegment(99));
  // Segment and circle ids are looked up apart: an id that is found as a segment gives no match as
  // a circle.
  EXPECT_FALSE(results.IsCollidedWithSpriteCircle(theirs));
  EXPECT_TRUE(results.IsMyLineSegmentCollided(mine));
  EXPECT_TRUE(results.IsMyLineSegmentCollided(mine, theirs));
  // The form with two ids asks for that very pair, so a segment that was hit still answers false
  // with a partner it did not meet.
  EXPECT_FALSE(results.IsMyLineSegmentCollided(mine, 99));
  EXPECT_FALSE(results.IsMyCircleCollided(mine));
  EXPECT_FALSE(results.IsMyLineSegmentCollided(99));

  // No collision object: a null handle that answers nothing.
  const Halvex::CollisionResultsHandle none = loner->GetCollisionResults();
  EXPECT_TRUE(none.IsNull());
  EXPECT_FALSE(loner->ObjectInCollision());
  EXPECT_EQ(none.GetNumberOfCollidedSprites(true), 0u);
  EXPECT_EQ(none.GetCollidedSprite(0, true), nullptr);
}

// The engine hands a freed dynamic slot to the next object added; an id
// kept after the release would then reach that object.
TEST_F(GameObjectTest, ReleasedOrRemovedCollisionLeavesNoStaleId) {
  BoxActor box;
  Halvex::Layer& layer = MakeLayer();
  for (bool release : {true, false}) {
    SCOPED_TRACE(release ? "ReleaseResources" : "RemoveCollision");
    Core::SmartPtr<GameObject> first = new GameObject(), second = new GameObject();
    first->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
    const std::uint32_t oldId = first->GetCollisionId();
    if (release) {
      first->ReleaseResources();
    } else {
      first->RemoveCollision();
    }
    EXPECT_EQ(first->GetCollisionId(), 0u);
    second->SetPosition(50, 50);
    second->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
    // This must hold for the rest to mean anything: unless the slot is reused, a kept id would
    // reach no other object and the checks below would pass for nothing.
    ASSERT_EQ(second->GetCollisionId(), oldId);  // the slot was reused
    // With a stale id this call would drag the collision object of second from (50, 50) to (-150,
    // -150).
    first->SetPosition(-150, -150);
    EXPECT_EQ(second->GetCollisionObject()->position, Math::Vector2D(50, 50));
    EXPECT_TRUE(first->GetCollisionResults().IsNull());
    // Frees the slot again, so the second round starts with the layer as the first one found it.
    second->RemoveCollision();
  }
}

TEST_F(GameObjectTest, ReplacingTheCollisionObjectLeavesNoGhost) {
  BoxActor box;
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> object = new GameObject();
  object->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
  const std::uint32_t firstId = object->GetCollisionId();
  // No RemoveCollision comes first, so AddCollision itself has to let go of the object already
  // attached.
  object->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
  // The first object's slot was freed (and given to its successor): one
  // dynamic object lives in the layer.
  EXPECT_EQ(object->GetCollisionId(), firstId);
  // One live object plus slot 0 makes 2; a leftover first object would make it 3.
  EXPECT_EQ(collision->GetLayer(layer.GetCollisionId())->GetDynamicObjectsNumber(), 2u);  // slot 0 counts
  EXPECT_NE(object->GetCollisionObject(), nullptr);
}

TEST_F(GameObjectTest, CloneHasItsOwnIdCollisionObjectAndBodyButNoLinks) {
  BoxActor box;
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> source = new GameObject(), mounted = new GameObject();
  source->SetName("crate");
  source->SetPosition(12, 34);
  source->SetRotationAngle(30);
  // An opacity above 1 is stored as given, so the copy must show 2.0 and not a value cut to 1.
  source->SetOpacity(2.0f);
  source->SetVisible(false);
  source->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
  source->AddPhysicalProperties(Physics2D::MassProperties(1, 1, {}), 0);
  source->Mount(mounted.Get());
  // Layer and mount are set on the source so that the null layer and zero mounts of the copy show
  // links being dropped, not links that never existed.
  layer.AddGameObject(source.Get());

  Core::SmartPtr<GameObject> copy = static_cast<GameObject*>(source->Clone());
  EXPECT_NE(copy->GetID(), source->GetID());
  EXPECT_EQ(copy->GetName(), "crate");
  EXPECT_EQ(copy->GetPosition(), Math::Vector2D(12, 34));
  EXPECT_NEAR(copy->GetRotationAngle(), 30, 1e-4f);
  EXPECT_EQ(copy->GetOpacity(), 2.0f);
  EXPECT_FALSE(copy->GetVisible());
  EXPECT_EQ(copy->GetLayer(), nullptr);
  EXPECT_EQ(copy->GetMountsCount(), 0u);
  EXPECT_FALSE(copy->IsNetworkObject());
  EXPECT_NE(copy->GetCollisionId(), 0u);
  EXPECT_NE(copy->GetCollisionId(), source->GetCollisionId());
  EXPECT_NE(copy->GetPhysicsId(), 0u);
  EXPECT_NE(copy->GetPhysicsId(), source->GetPhysicsId());
  // The body's data pointer must name the copy. Had it been copied along with the body, it would
  // still lead to the source.
  EXPECT_EQ(physics->GetRigidBody(copy->GetPhysicsId())->GetData(), copy.Get());

  // A released source gives a released copy.
  source->ReleaseResources();
  Core::SmartPtr<GameObject> late = static_cast<GameObject*>(source->Clone());
  EXPECT_TRUE(late->IsDestroyed());
  EXPECT_EQ(late->GetCollisionId(), 0u);
}

TEST_F(GameObjectTest, DestroyAndReleaseRunOnce) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<Recorder> object = new Recorder("once");
  Core::SmartPtr<GameObject> mounted = new GameObject();
  object->Mount(mounted.Get());
  layer.AddGameObject(object.Get());
  layer.InternalUpdate(0.0f);
  object->Destroy();
  // The second call finds the removal already asked for and adds none, so one entry is pending and
  // not two.
  object->Destroy();
  EXPECT_EQ(layer.GetPendingRemovalsCount(), 1u);
  // Destroy only queues the object; the layer's next update takes it out, ends and releases it,
  // and frees its mounts.
  layer.InternalUpdate(0.0f);
  EXPECT_TRUE(object->IsDestroyed());
  EXPECT_FALSE(mounted->IsMounted());
  object->ReleaseResources();
  // The last word of each entry is the recorder's name. The single "update once" shows that the
  // update which removed the object did not also run it, and the end hook comes before the
  // release.
  EXPECT_EQ(HalvexTest::Journal(), (std::vector<std::string>{"start once", "update once", "end once", "release once"}));
  // A destroyed object ignores Destroy.
  object->Destroy();
  EXPECT_EQ(layer.GetPendingRemovalsCount(), 0u);
}

TEST_F(GameObjectTest, SavedRecordRestoresPoseLookAndMounts) {
  Core::SmartPtr<GameObject> source = new GameObject(), a = new GameObject(), b = new GameObject();
  source->SetName("saved");
  source->SetCenter(1, 2);
  source->SetPosition(3, 4);
  source->SetRotationAngle(5);
  source->SetScale(2, 3);
  source->SetModulationColor({0.1f, 0.2f, 0.3f, 0.4f});
  source->SetLifeTime(9);
  source->SetZOrder(7);
  source->Mount(a.Get());
  source->Mount(b.Get());
  Core::MemoryFile file;
  file.WriteObject(source.Get());

  // Reading goes through a second file made from the bytes alone, so nothing but the saved record
  // can carry state over.
  Core::MemoryFile in(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
  Core::SmartPtr<GameObject> loaded = in.ReadObjectAs<GameObject>();
  ASSERT_TRUE(loaded);
  ASSERT_FALSE(in.Failed());
  EXPECT_EQ(loaded->GetName(), "saved");
  EXPECT_EQ(loaded->GetPosition(), Math::Vector2D(3, 4));
  EXPECT_EQ(loaded->GetCenter(), Math::Vector2D(1, 2));
  EXPECT_EQ(loaded->GetRotationAngle(), 5);
  EXPECT_EQ(loaded->GetScaleY(), 3);
  // Values are compared exactly, with no tolerance, as a float must come back from the record
  // unchanged.
  EXPECT_EQ(loaded->GetModulationColor().b, 0.3f);
  EXPECT_EQ(loaded->GetLifeTime(), 9);
  EXPECT_EQ(loaded->GetZOrder(), 7);
  // The id is restored from the record instead of being drawn from the counter, so source and
  // loaded object share it while both live.
  EXPECT_EQ(loaded->GetID(), source->GetID());
  ASSERT_EQ(loaded->GetMountsCount(), 2u);
  // These references hold both mounts until the test ends. Declared after loaded, they are let go
  // before it.
  Core::SmartPtr<GameObject> keepA = loaded->GetMount(0), keepB = loaded->GetMount(1);
  EXPECT_EQ(keepA->GetMountSupport(), loaded.Get());
}

}  // namespace

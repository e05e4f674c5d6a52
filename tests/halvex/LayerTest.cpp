// Layers: deferred filing and removal with their hooks, update order by
// serial id, the name registry, collision properties and the views of the
// static geometry.

#include <gtest/gtest.h>

#include <algorithm>

#include "collision2d/Collision_CollisionEngine.h"
#include "core/Core_File.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Line.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {
namespace layer_test {

using Halvex::GameObject;
using HalvexTest::Journal;
using HalvexTest::Recorder;
using Strings = std::vector<std::string>;

// Adds nothing to EngineFixture, whose MakeLayer and collision the tests below use; the separate
// type gives them their own suite.
class LayerTest : public HalvexTest::EngineFixture {};

// Walks one object through filing, update and removal. AddGameObject and RemoveGameObject change
// the layer pointer or the name registry at once, while the object count, the node tree and the
// hooks wait for InternalUpdate. Recorder writes each hook to the Journal, so the strings show
// which hooks ran and in what order.
TEST_F(LayerTest, FilingAndRemovalTakeEffectAtTheNextUpdate) {
  Halvex::Layer& layer = MakeLayer();
  // This handle keeps the object alive after the layer has let it go; the checks on IsDestroyed,
  // GetLayer and GetNode at the end of the test depend on it.
  Core::SmartPtr<Recorder> object = new Recorder("box");
  layer.AddGameObject(object.Get());
  EXPECT_EQ(object->GetLayer(), &layer);
  EXPECT_EQ(layer.GetGameObjectsCount(), 0u);
  std::vector<GameObject*> found;
  // The name lookup already finds an object that the count does not yet include, so the two may
  // disagree between filing and the update.
  layer.GetGameObjectsByName("box", found);
  EXPECT_EQ(found, std::vector<GameObject*>{object.Get()});
  EXPECT_TRUE(Journal().empty());

  layer.InternalUpdate(0.1f);
  EXPECT_EQ(layer.GetGameObjectsCount(), 1u);
  EXPECT_EQ(object->GetNode()->GetParent(), layer.GetNode());
  EXPECT_EQ(Journal(), (Strings{"start box", "update box"}));

  layer.RemoveGameObject(object.Get());
  // Removal takes the object out of the name registry immediately, yet the count stays at 1 until
  // the update.
  layer.GetGameObjectsByName("box", found);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(layer.GetGameObjectsCount(), 1u);
  // Drops the start and update entries so that the next comparison sees the removal hooks alone.
  Journal().clear();
  // No "update box" appears in this pass: the pending removal is handled before the objects are
  // updated.
  layer.InternalUpdate(0.1f);
  EXPECT_EQ(Journal(), (Strings{"end box", "release box"}));
  EXPECT_EQ(layer.GetGameObjectsCount(), 0u);
  EXPECT_TRUE(object->IsDestroyed());
  EXPECT_EQ(object->GetLayer(), nullptr);
  EXPECT_EQ(object->GetNode()->GetParent(), nullptr);
}

// Start hooks follow the order of filing (c, a, b), update hooks the order of ids (a, b, c). An
// object filed from inside an update hook is neither started nor updated in that pass.
TEST_F(LayerTest, ObjectsUpdateInIdOrderAndLateAdditionsWaitAFrame) {
  Halvex::Layer& layer = MakeLayer();
  // Ids are serial, so construction order matters here: a, b, c and then late get rising ids.
  // Reordering these declarations changes the expected strings.
  Core::SmartPtr<Recorder> a = new Recorder("a"), b = new Recorder("b"), c = new Recorder("c");
  Core::SmartPtr<Recorder> late = new Recorder("late");
  // Files late in the middle of the first pass, while the layer is going through its objects. The
  // test on GetLayer keeps the hook from filing it again in the second pass.
  b->onUpdate = [&] {
    if (!late->GetLayer()) layer.AddGameObject(late.Get());
  };
  layer.AddGameObject(c.Get());
  layer.AddGameObject(a.Get());
  layer.AddGameObject(b.Get());
  layer.InternalUpdate(0.1f);
  EXPECT_EQ(Journal(), (Strings{"start c", "start a", "start b", "update a", "update b", "update c"}));
  Journal().clear();
  layer.InternalUpdate(0.1f);
  // The start comes before all updates of the pass, and late is updated last because its id is the
  // highest.
  EXPECT_EQ(Journal(), (Strings{"start late", "update a", "update b", "update c", "update late"}));
}

// Pending additions are handled before pending removals, and both before the updates. The object
// therefore gets its start and end hooks as a pair, with no update between them.
TEST_F(LayerTest, AnObjectFiledAndRemovedBeforeTheUpdateIsStartedThenEnded) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<Recorder> object = new Recorder("brief");
  layer.AddGameObject(object.Get());
  layer.RemoveGameObject(object.Get());
  layer.InternalUpdate(0.1f);
  EXPECT_EQ(Journal(), (Strings{"start brief", "end brief", "release brief"}));
}

TEST_F(LayerTest, FilingRefusesNullPlacedAndDestroyedObjects) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<Halvex::Layer> other = new Halvex::Layer(1.0f);
  Core::SmartPtr<GameObject> placed = new GameObject(), destroyed = new GameObject();
  // Filing alone sets the layer pointer, so placed already belongs to other although other is
  // never updated.
  other->AddGameObject(placed.Get());
  destroyed->ReleaseResources();
  layer.AddGameObject(nullptr);
  layer.AddGameObject(placed.Get());
  layer.AddGameObject(destroyed.Get());
  layer.RemoveGameObject(placed.Get());  // not this layer's
  // Counts of zero show that the refused calls queued nothing, which the next update would
  // otherwise act on.
  EXPECT_EQ(layer.GetPendingAdditionsCount(), 0u);
  EXPECT_EQ(layer.GetPendingRemovalsCount(), 0u);
  EXPECT_EQ(placed->GetLayer(), other.Get());
}

// Covers both ways a layer can know an object: registered by an update, or still waiting in the
// pending list. The layer's end has to clear the back pointer in either case.
TEST_F(LayerTest, AnObjectOutlivingItsLayerForgetsIt) {
  Core::SmartPtr<GameObject> pending = new GameObject(), registered = new GameObject();
  {
    Core::SmartPtr<Halvex::Layer> brief = new Halvex::Layer(0.0f);
    brief->AddGameObject(registered.Get());
    brief->InternalUpdate(0.0f);
    // Filed after the only update, so this object is still pending when the block ends and the
    // layer goes.
    brief->AddGameObject(pending.Get());
  }
  EXPECT_EQ(pending->GetLayer(), nullptr);
  EXPECT_EQ(registered->GetLayer(), nullptr);
  pending->Destroy();  // must not reach the deleted layer
  EXPECT_TRUE(pending->IsDestroyRequested());
}

TEST_F(LayerTest, RenamingRefilesAndLeavesAnEmptyListUnderTheOldName) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> object = new GameObject();
  object->SetName("old");
  layer.AddGameObject(object.Get());
  object->SetName("new");
  std::vector<GameObject*> found;
  layer.GetGameObjectsByName("old", found);
  EXPECT_TRUE(found.empty());
  // An empty result alone would not tell a missing entry from an emptied one; this shows that the
  // entry itself stays.
  EXPECT_TRUE(layer.HasNameEntry("old"));
  layer.GetGameObjectsByName("new", found);
  EXPECT_EQ(found, std::vector<GameObject*>{object.Get()});
}

// The lookup without a list finds what the list would name first; a list
// handed in again is replaced, or extended by the appending form.
TEST_F(LayerTest, LookupByNameFollowsTheOrderOfTheList) {
  Halvex::Layer& layer = MakeLayer();
  std::vector<Core::SmartPtr<GameObject>> boxes;
  for (int i = 0; i < 3; ++i) {
    boxes.push_back(new GameObject());
    boxes.back()->SetName("box");
    layer.AddGameObject(boxes.back().Get());
  }
  Core::SmartPtr<GameObject> other = new GameObject();
  other->SetName("other");
  layer.AddGameObject(other.Get());
  std::vector<GameObject*> listed;
  layer.GetGameObjectsByName("box", listed);
  ASSERT_EQ(listed.size(), 3u);
  for (std::size_t skip = 0; skip < 3; ++skip) {
    // The predicate turns down the first skip objects of the list: std::find returns the end of
    // that range only for an object not in it. With skip = 1, listed[0] is refused and listed[1]
    // must come back.
    GameObject* found = layer.FindGameObjectByName(
        "box", [&](GameObject* object) { return std::find(listed.begin(), listed.begin() + skip, object) == listed.begin() + skip; });
    EXPECT_EQ(found, listed[skip]) << skip;
  }
  // A name that exists but whose objects are all turned down gives null, the same as an unknown
  // name.
  EXPECT_EQ(layer.FindGameObjectByName("box", [](GameObject*) { return false; }), nullptr);
  EXPECT_EQ(layer.FindGameObjectByName("none", [](GameObject*) { return true; }), nullptr);

  layer.GetGameObjectsByName("other", listed);
  EXPECT_EQ(listed, std::vector<GameObject*>{other.Get()});
  // One entry is already there and three boxes follow, which makes 4 with other still in front.
  layer.AppendGameObjectsByName("box", listed);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0], other.Get());
  // An unknown name also clears the list, so no results of an earlier lookup stay behind.
  layer.GetGameObjectsByName("none", listed);
  EXPECT_TRUE(listed.empty());
}

TEST_F(LayerTest, CollisionPropertiesKeepTheCellSizeAsGiven) {
  Halvex::Layer& layer = MakeLayer();
  layer.SetCollisionProperties(Math::Vector2D(10, 20), 300, 200, 30);
  EXPECT_EQ(layer.GetCollisionCellSize(), 30);
  EXPECT_EQ(layer.GetCollisionOrigin(), Math::Vector2D(10, 20));
  // The layer gives back the 30 it was handed while the partition works with cells of 50. The two
  // values are held apart, and the saved layer carries the 30.
  EXPECT_EQ(collision->GetLayer(layer.GetCollisionId())->GetPartition().GetCellSize(), 50.0f);

  // The stored values travel with a saved layer.
  Core::MemoryFile out;
  out.WriteObject(&layer);
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  Core::SmartPtr<Halvex::Layer> loaded = in.ReadObjectAs<Halvex::Layer>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCollisionCellSize(), 30);
  EXPECT_EQ(loaded->GetCollisionWidth(), 300);
}

TEST_F(LayerTest, ALoadedLayerHoldsItsObjectsUnderTheSavedIds) {
  Halvex::Layer& layer = MakeLayer();
  layer.SetName("play");
  Core::SmartPtr<GameObject> a = new GameObject(), b = new GameObject();
  a->SetName("a");
  b->SetName("b");
  layer.AddGameObject(a.Get());
  layer.AddGameObject(b.Get());
  layer.InternalUpdate(0.0f);
  Core::MemoryFile out;
  out.WriteObject(&layer);
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  Core::SmartPtr<Halvex::Layer> loaded = in.ReadObjectAs<Halvex::Layer>();
  ASSERT_TRUE(loaded);
  ASSERT_FALSE(in.Failed());
  EXPECT_EQ(loaded->GetName(), "play");
  // The loaded layer counts both objects without an update of its own.
  ASSERT_EQ(loaded->GetGameObjectsCount(), 2u);
  // Looks up with the ids of the original objects, so loading has to restore the ids and not hand
  // out new ones.
  EXPECT_EQ(loaded->FindGameObject(a->GetID())->GetName(), "a");
  EXPECT_EQ(loaded->FindGameObject(b->GetID())->GetLayer(), loaded.Get());
  std::vector<GameObject*> found;
  loaded->GetGameObjectsByName("b", found);
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(LayerTest, CollisionViewsShowEachStaticOnce) {
  Halvex::Layer& layer = MakeLayer();
  // Two points make a line; the overload below, with a point and a number, makes a circle of that
  // radius.
  layer.AddCollisionData(Math::Vector2D(1, 2), Math::Vector2D(3, 4), 0, 7);
  layer.AddCollisionData(Math::Vector2D(5, 6), 8.0f, 0, 9);
  layer.SetCollisionDataColor({1, 0, 0, 1});
  layer.SetVisibleCollisionData(true);
  // The second call must not build a second set of views, hence one circle and one line below.
  layer.SetVisibleCollisionData(true);
  ASSERT_EQ(layer.GetCollisionCircleViews().size(), 1u);
  ASSERT_EQ(layer.GetCollisionLineViews().size(), 1u);
  const Halvex::Circle* circle = layer.GetCollisionCircleViews()[0].Get();
  EXPECT_EQ(circle->GetRadius(), 8.0f);
  EXPECT_EQ(circle->GetPosition(), Math::Vector2D(5, 6));
  EXPECT_EQ(circle->GetModulationColor().g, 0.0f);
  EXPECT_EQ(layer.GetCollisionLineViews()[0]->GetEndPoint(), Math::Vector2D(3, 4));
  // The views are filed like other game objects, so they too wait for the next update.
  EXPECT_EQ(layer.GetPendingAdditionsCount(), 2u);

  layer.InternalUpdate(0.0f);
  layer.SetVisibleCollisionData(false);
  EXPECT_TRUE(layer.GetCollisionCircleViews().empty());
  // Hiding empties the view lists at once, but the two objects stay registered until the update.
  EXPECT_EQ(layer.GetPendingRemovalsCount(), 2u);
  layer.SetVisibleCollisionData(true);
  EXPECT_EQ(layer.GetCollisionCircleViews().size(), 1u);
  layer.InternalUpdate(0.0f);
  // Shown again before the update, the new views overlap with the old ones waiting to leave. The
  // update removes two and adds two, so 2 remain and not 4.
  EXPECT_EQ(layer.GetGameObjectsCount(), 2u);
}

TEST_F(LayerTest, PartitionViewDrawsTheGridLines) {
  Halvex::Layer& layer = MakeLayer();
  layer.SetCollisionProperties(Math::Vector2D(0, 0), 100, 50, 30);  // cells of 50: 2 rows, 3 columns
  layer.SetLayerPartitionColor({0, 1, 0, 1});
  layer.SetVisibleLayerPartition(true);
  EXPECT_TRUE(layer.GetVisibleLayerPartition());
  // Each direction needs one line more than it has cells: 3 for the 2 rows and 4 for the 3
  // columns.
  ASSERT_EQ(layer.GetPartitionViews().size(), 3u + 4u);
  const auto* last = static_cast<const Halvex::Line*>(layer.GetPartitionViews().back().Get());
  // The last view is the rightmost vertical: x = 3 * 50 = 150, running down to y = 2 * 50 = 100.
  // The grid thus reaches past the 100 by 50 that was set.
  EXPECT_EQ(last->GetStartPoint(), Math::Vector2D(150, 0));
  EXPECT_EQ(last->GetEndPoint(), Math::Vector2D(150, 100));
  EXPECT_EQ(last->GetModulationColor().g, 1.0f);
  layer.SetVisibleLayerPartition(false);
  EXPECT_TRUE(layer.GetPartitionViews().empty());
}

TEST_F(LayerTest, ReleaseDeletesTheStaticsOnceAndKeepsTheCollisionLayer) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<Recorder> object = new Recorder("kept");
  layer.AddGameObject(object.Get());
  layer.InternalUpdate(0.0f);
  layer.AddCollisionData(Math::Vector2D(5, 6), 8.0f, 0, 9);
  Collision2D::CollisionLayer* collisionLayer = collision->GetLayer(layer.GetCollisionId());
  // The count is 2 with the one circle added above. Release must bring it to 1, and the second
  // release must not take away another.
  ASSERT_EQ(collisionLayer->GetCirclesNumber(), 2u);
  Journal().clear();
  layer.ReleaseResources();
  layer.ReleaseResources();
  // Release runs the release hook without an end hook, and once only for the two calls.
  EXPECT_EQ(Journal(), Strings{"release kept"});
  EXPECT_EQ(collisionLayer->GetCirclesNumber(), 1u);
  EXPECT_EQ(collision->GetLayer(layer.GetCollisionId()), collisionLayer);
}

}  // namespace layer_test
}  // namespace

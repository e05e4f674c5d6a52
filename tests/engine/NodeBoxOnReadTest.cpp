// A group builds its box when the box is first read after an update. Two
// copies of one scene go through the same steps: one has every box read
// after every update (so each is built right away, as the update would
// build it), the other has them read only later, after whatever the step
// does next. Every read must give the same bytes in both.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/Engine_Circle.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "tests/engine/RecordingRendererSupport.h"

// Named: the engine tests are built as one unit with other scenes in it.
namespace BoxOnRead {
namespace {

using Core::SmartPtr;
using Engine::Group;
using Engine::Node;
using Engine::TransformationGroup;

constexpr int kObjects = 4;

Math::BoundingBox Cube(float half) {
  Math::BoundingBox box;
  box.SetExtents(Math::Vector3D(-half, -half, -half), Math::Vector3D(half, half, half));
  return box;
}

Math::Matrix4x4 Place(int i, int frame) {
  return Math::TranslationMatrix(30.0f * i - 40.0f + 3.0f * frame, 5.0f * i - 2.0f * frame, 0) *
         Math::RotationMatrixZ(13.0f * i + 7.0f * frame);
}

// scene graph
//   layer (transformation group)
//     object i (transformation group): a leaf that merges (object 1: none),
//       a node that does not, object 2 an inner group with a leaf
//     circle (a leaf merging into the layer between the groups)
//   plain group
// and, when asked for, a stray transformation group listed in object 0 whose
// parent is the layer (it merges into the layer's box while object 0 updates)
struct Scene {
  explicit Scene(bool withStray = false) : graph(new Engine::SceneGraph(&renderer)) {
    layer = new TransformationGroup();
    layer->SetTransformation(Math::RotationMatrixZ(20) * Math::ScaleMatrix(1.5f, 0.75f, 1));
    graph->AddChild(layer);
    for (int i = 0; i < kObjects; ++i) {
      objects[i] = new TransformationGroup();
      objects[i]->SetTransformation(Place(i, 0));
      layer->AddChild(objects[i]);
      if (i != 1) {
        SmartPtr<Node> leaf = new Node();
        leaf->GetBoundingVolume().SetBox(Cube(2.0f + i));
        objects[i]->AddChild(leaf);
        leaves[i] = leaf;
      }
      SmartPtr<Node> quiet = new Node();
      quiet->mergeIntoParent = 0;
      quiet->GetBoundingVolume().SetBox(Cube(500.0f));
      objects[i]->AddChild(quiet);
      if (i == 2) {
        inner = new Group();
        inner->AddChild(new Node());
        objects[i]->AddChild(inner);
      }
      if (i == 1) layer->AddChild(new Engine::Circle(12.0f, 16));
    }
    plain = new Group();
    graph->AddChild(plain);
    if (!withStray) return;
    stray = new TransformationGroup();
    stray->SetTransformation(Math::TranslationMatrix(0, -80, 0));
    objects[0]->AddChild(stray);
    stray->SetParent(layer.Get());
  }

  void Move(int frame) {
    for (int i = 0; i < kObjects; ++i) {
      if (objects[i]) objects[i]->SetTransformation(Place(i, frame));
    }
  }

  EngineTest::RecordingRenderer renderer;
  SmartPtr<Engine::SceneGraph> graph;
  SmartPtr<TransformationGroup> layer;
  SmartPtr<TransformationGroup> objects[kObjects];
  SmartPtr<Node> leaves[kObjects];
  SmartPtr<Group> inner;
  SmartPtr<Group> plain;
  SmartPtr<TransformationGroup> stray;
};

void Walk(const Node& node, const std::function<void(const Node&)>& visit) {
  visit(node);
  if (const auto* group = dynamic_cast<const Group*>(&node)) {
    for (const auto& child : group->Children()) Walk(*child, visit);
  }
}

std::vector<unsigned char> BoxBytes(const Node& node) {
  const Math::BoundingBox& box = node.GetBoundingVolume().GetBox();
  std::vector<unsigned char> bytes(sizeof box.center + sizeof box.corners);
  std::memcpy(bytes.data(), &box.center, sizeof box.center);
  std::memcpy(bytes.data() + sizeof box.center, box.corners, sizeof box.corners);
  return bytes;
}

void AddBox(std::vector<unsigned char>& bytes, const Node& node) {
  const std::vector<unsigned char> box = BoxBytes(node);
  bytes.insert(bytes.end(), box.begin(), box.end());
}

// Every box in the tree, in tree order. Read the deepest first (a box
// waiting on others is read after they were built on their own) or the
// root's first (reading it builds everything below).
std::vector<unsigned char> Boxes(const Node& root, bool fromTheTop = false) {
  std::vector<const Node*> nodes;
  Walk(root, [&](const Node& node) { nodes.push_back(&node); });
  std::vector<std::vector<unsigned char>> boxes(nodes.size());
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const std::size_t i = fromTheTop ? k : nodes.size() - 1 - k;
    boxes[i] = BoxBytes(*nodes[i]);
  }
  std::vector<unsigned char> bytes;
  for (const auto& box : boxes) bytes.insert(bytes.end(), box.begin(), box.end());
  return bytes;
}

std::vector<unsigned char> BoxesFromTheTop(const Node& root) { return Boxes(root, true); }

TEST(NodeBoxOnRead, ABoxReadLateIsTheBoxTheUpdateGave) {
  struct Case {
    const char* what;
    // Done after an update, before the late copy reads anything.
    std::function<void(Scene&)> after;
    bool withStray = false;
  };
  const Case cases[] = {
      {"nothing", [](Scene&) {}},
      {"a group's box set through the writable read",
       [](Scene& s) { s.objects[2]->GetBoundingVolume().SetBox(Cube(40.0f)); }},
      {"an inner group's box set", [](Scene& s) { s.inner->GetBoundingVolume().SetBox(Cube(70.0f)); }},
      {"a leaf's box set", [](Scene& s) { s.leaves[3]->GetBoundingVolume().SetBox(Cube(90.0f)); }},
      {"a group's world transformation set",
       [](Scene& s) { s.objects[0]->SetWorldTransformation(Math::TranslationMatrix(400, 0, 0)); }},
      {"the layer's world transformation set",
       [](Scene& s) { s.layer->SetWorldTransformation(Math::ScaleMatrix(3, 3, 3)); }},
      {"a group removed, its last reference dropped",
       [](Scene& s) {
         s.layer->RemoveChild(s.objects[3]);
         s.objects[3].Reset();
       }},
      {"all children removed", [](Scene& s) { s.layer->RemoveAllChildren(); }},
      {"a group hung in another group",
       [](Scene& s) {
         s.plain->AddChild(s.objects[0]);  // its parent is the plain group now
         s.objects[0]->GetBoundingVolume().SetBox(Cube(33.0f));
       }},
      {"a group updated on its own, merging outside the update",
       [](Scene& s) {
         s.objects[1]->SetTransformation(Math::TranslationMatrix(-300, 0, 0));
         s.objects[1]->Update(0.0f);
       }},
      {"a group merging into one that does not hold it, destroyed",
       [](Scene& s) {
         s.objects[0]->RemoveChild(s.stray);
         s.stray.Reset();
       },
       true},
      {"a group copied into the scene",
       [](Scene& s) { s.graph->AddChild(static_cast<Node*>(s.layer->Clone())); }},
  };
  for (const bool moving : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(moving ? "every object moving" : "nothing moving");
      Scene early(c.withStray);
      Scene late(c.withStray);
      int frame = 0;
      // Three updates: the first builds, the second checks, the third
      // checks what the late copy never read.
      for (int i = 0; i < 3; ++i) {
        if (moving) ++frame;
        early.Move(frame);
        late.Move(frame);
        early.graph->UpdateScene(0.0f);
        late.graph->UpdateScene(0.0f);
        Boxes(*early.graph);
      }
      c.after(early);
      c.after(late);
      ASSERT_EQ(BoxesFromTheTop(*late.graph), Boxes(*early.graph));
      // And the update after it, read from the top this time.
      if (moving) ++frame;
      early.Move(frame);
      late.Move(frame);
      early.graph->UpdateScene(0.0f);
      late.graph->UpdateScene(0.0f);
      const std::vector<unsigned char> expected = Boxes(*early.graph);
      EXPECT_EQ(BoxesFromTheTop(*late.graph), expected);
      EXPECT_EQ(Boxes(*late.graph), expected);
    }
  }
}

// Stamps say whether a box has a new value: reading a box (which may build
// it) keeps its stamp, and updates that change nothing keep it too.
TEST(NodeBoxOnRead, ReadingABoxDoesNotChangeItsStamp) {
  Scene scene;
  scene.graph->UpdateScene(0.0f);
  scene.graph->UpdateScene(0.0f);
  const Engine::BoundingVolume& layerBox = scene.layer->GetBoundingVolume();
  const std::uint64_t stamp = layerBox.GetStamp();
  scene.graph->UpdateScene(0.0f);
  const Node& layer = *scene.layer;
  EXPECT_EQ(layer.GetBoundingVolume().GetStamp(), stamp);
  scene.objects[0]->SetTransformation(Math::TranslationMatrix(1, 2, 3));
  scene.graph->UpdateScene(0.0f);
  const std::uint64_t moved = layer.GetBoundingVolume().GetStamp();
  EXPECT_NE(moved, stamp);
  scene.graph->UpdateScene(0.0f);
  EXPECT_EQ(layer.GetBoundingVolume().GetStamp(), moved);
}

// A box read in the middle of the update that builds it holds what has
// come in so far, as it would had it been built merge by merge.
const Node* readFrom = nullptr;
std::vector<unsigned char>* readInto = nullptr;

TEST(NodeBoxOnRead, ABoxReadDuringItsUpdateHoldsWhatCameInSoFar) {
  std::vector<unsigned char> seen[2];
  for (int copy = 0; copy < 2; ++copy) {
    Scene scene;
    scene.graph->UpdateScene(0.0f);
    if (copy == 0) Boxes(*scene.graph);
    // The layer turns, so its box is begun afresh; object 2's update reads
    // it after objects 0 and 1 and the circle have merged.
    scene.layer->SetTransformation(Math::RotationMatrixZ(-35));
    readFrom = scene.layer.Get();
    readInto = &seen[copy];
    scene.objects[2]->SetUpdateCallback([](Node&, float) { AddBox(*readInto, *readFrom); });
    scene.graph->UpdateScene(0.0f);
    readFrom = nullptr;
    AddBox(seen[copy], *scene.layer);
  }
  EXPECT_EQ(seen[0], seen[1]);
}

// The outline drawn for a box shown is the box built.
TEST(NodeBoxOnRead, AShownBoxIsBuiltBeforeItsOutlineIsTaken) {
  Scene scene;
  scene.layer->boundingVolumeVisible = 1;
  scene.objects[0]->SetTransformation(Math::TranslationMatrix(-90, 10, 0));
  scene.graph->UpdateScene(0.0f);
  scene.layer->RenderSelf();
  const Engine::BoundingVolume& box = static_cast<const Node&>(*scene.layer).GetBoundingVolume();
  const std::vector<Math::Vector3D>& outline = box.GetDebugMesh()->Positions();
  ASSERT_EQ(outline.size(), 8u);
  EXPECT_EQ(std::memcmp(outline.data(), box.GetBox().corners, sizeof box.GetBox().corners), 0);
}

}  // namespace
}  // namespace BoxOnRead

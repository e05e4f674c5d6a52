// The scene update recomputes only what changed: a scene changed between
// updates by each kind of writer must come out to the bit as the same scene
// built afresh and updated once, and what nothing touched keeps its
// transformation and box without their being computed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine_Camera.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "tests/engine/RecordingRendererSupport.h"

namespace {

using Core::SmartPtr;
using Engine::Group;
using Engine::Node;
using Engine::TransformationGroup;

constexpr int kObjects = 5;

// Everything that decides the scene's transformations and boxes.
struct SceneValues {
  Math::Matrix4x4 root;  // the scene graph's own world transformation
  Math::Matrix4x4 layer = Math::RotationMatrixZ(30) * Math::ScaleMatrix(2, 0.5f, 1);
  Math::Matrix4x4 objects[kObjects];
  float leafSizes[kObjects];
  bool merges[kObjects];
  bool extraChild[kObjects];
  SceneValues() {
    for (int i = 0; i < kObjects; ++i) {
      objects[i] = Math::TranslationMatrix(40.0f * i - 90.0f, 7.0f * i, 0) * Math::RotationMatrixZ(11.0f * i);
      leafSizes[i] = 3.0f + i;
      merges[i] = true;
      extraChild[i] = false;
    }
  }
};

Math::BoundingBox Cube(float half) {
  Math::BoundingBox box;
  box.SetExtents(Math::Vector3D(-half, -half, -half), Math::Vector3D(half, half, half));
  return box;
}

// scene graph
//   eye (transformation group) - camera
//   layer (transformation group)
//     object i (transformation group) - leaf (node), inner group - node
//   plain group - circle
struct Scene {
  explicit Scene(const SceneValues& values) : graph(new Engine::SceneGraph(&renderer)) {
    graph->SetWorldTransformation(values.root);
    eye = new TransformationGroup();
    eye->SetTransformation(Math::TranslationMatrix(0, 0, 300));
    graph->AddChild(eye);
    eye->AddChild(new Engine::Camera(45.0f, 1.0f, 1000.0f));
    layer = new TransformationGroup();
    layer->SetTransformation(values.layer);
    graph->AddChild(layer);
    for (int i = 0; i < kObjects; ++i) {
      objects[i] = new TransformationGroup();
      objects[i]->SetTransformation(values.objects[i]);
      objects[i]->mergeIntoParent = values.merges[i];
      layer->AddChild(objects[i]);
      leaves[i] = new Node();
      leaves[i]->GetBoundingVolume().SetBox(Cube(values.leafSizes[i]));
      objects[i]->AddChild(leaves[i]);
      SmartPtr<Group> inner = new Group();
      objects[i]->AddChild(inner);
      inner->AddChild(new Node());
      if (values.extraChild[i]) objects[i]->AddChild(Extra());
    }
    SmartPtr<Group> plain = new Group();
    graph->AddChild(plain);
    plain->AddChild(new Engine::Circle(10.0f, 30));
  }
  static SmartPtr<Node> Extra() {
    SmartPtr<TransformationGroup> extra = new TransformationGroup();
    extra->SetTransformation(Math::TranslationMatrix(0, 60, 0));
    return extra;
  }

  EngineTest::RecordingRenderer renderer;
  SmartPtr<Engine::SceneGraph> graph;
  SmartPtr<TransformationGroup> eye;
  SmartPtr<TransformationGroup> layer;
  SmartPtr<TransformationGroup> objects[kObjects];
  SmartPtr<Node> leaves[kObjects];
};

void Walk(Node& node, const std::function<void(Node&)>& visit) {
  visit(node);
  if (auto* group = dynamic_cast<Group*>(&node)) {
    for (const auto& child : group->Children()) Walk(*child, visit);
  }
}

// Every node's world transformation and current box, as bytes.
std::vector<unsigned char> Snapshot(Engine::SceneGraph& graph) {
  std::vector<unsigned char> bytes;
  const auto add = [&](const void* data, std::size_t size) {
    const auto* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + size);
  };
  Walk(graph, [&](Node& node) {
    add(node.WorldTransformation().m, sizeof(float) * 16);
    const Math::BoundingBox& box = node.GetBoundingVolume().GetBox();
    add(&box.center, sizeof box.center);
    add(box.corners, sizeof box.corners);
  });
  return bytes;
}

struct Stamps {
  std::uint64_t transformation;
  std::uint64_t box;
};

std::vector<Stamps> StampsOf(Engine::SceneGraph& graph) {
  std::vector<Stamps> stamps;
  Walk(graph, [&](Node& node) {
    stamps.push_back({node.GetTransformationStamp(), node.GetBoundingVolume().GetStamp()});
  });
  return stamps;
}

TEST(NodeUpdate, AChangedSceneComesOutAsTheSameSceneBuiltAfresh) {
  struct Case {
    const char* what;
    std::function<void(Scene&, SceneValues&)> change;
  };
  const Case cases[] = {
      {"nothing", [](Scene&, SceneValues&) {}},
      {"an object's local transformation",
       [](Scene& s, SceneValues& v) {
         v.objects[2] = Math::TranslationMatrix(5, 5, 0);
         s.objects[2]->SetTransformation(v.objects[2]);
       }},
      {"the first and the last object's",
       [](Scene& s, SceneValues& v) {
         v.objects[0] = v.objects[4] = Math::ScaleMatrix(3, 3, 1);
         s.objects[0]->SetTransformation(v.objects[0]);
         s.objects[4]->SetTransformation(v.objects[4]);
       }},
      {"the layer's, moving everything below it",
       [](Scene& s, SceneValues& v) {
         v.layer = Math::TranslationMatrix(-20, 10, 0);
         s.layer->SetTransformation(v.layer);
       }},
      {"a write through the local transformation's pointer",
       [](Scene& s, SceneValues& v) {
         v.objects[1] = Math::RotationMatrixZ(-45);
         *s.objects[1]->GetLocalTransformation() = v.objects[1];
       }},
      {"the same local transformation set again",
       [](Scene& s, SceneValues& v) { s.objects[3]->SetTransformation(v.objects[3]); }},
      {"the root's world transformation",
       [](Scene& s, SceneValues& v) {
         v.root = Math::TranslationMatrix(1, 2, 3);
         s.graph->SetWorldTransformation(v.root);
       }},
      {"a leaf's box",
       [](Scene& s, SceneValues& v) {
         v.leafSizes[3] = 50.0f;
         s.leaves[3]->GetBoundingVolume().SetBox(Cube(v.leafSizes[3]));
       }},
      {"a child added",
       [](Scene& s, SceneValues& v) {
         v.extraChild[1] = true;
         s.objects[1]->AddChild(Scene::Extra());
       }},
      {"an object that stops merging",
       [](Scene& s, SceneValues& v) {
         v.merges[2] = false;
         s.objects[2]->mergeIntoParent = 0;
       }},
      {"an object removed and put back last",
       [](Scene& s, SceneValues& v) {
         s.layer->RemoveChild(s.objects[0]);
         s.layer->AddChild(s.objects[0]);
         // The fresh scene lists it last too.
         std::rotate(v.objects, v.objects + 1, v.objects + kObjects);
         std::rotate(v.leafSizes, v.leafSizes + 1, v.leafSizes + kObjects);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneValues values;
    Scene live(values);
    live.graph->UpdateScene(0.0f);
    live.graph->UpdateScene(0.0f);
    c.change(live, values);
    live.graph->UpdateScene(0.0f);
    // Twice: the second update checks against what the first recomputed.
    live.graph->UpdateScene(0.0f);
    Scene fresh(values);
    fresh.graph->UpdateScene(0.0f);
    EXPECT_EQ(Snapshot(*live.graph), Snapshot(*fresh.graph));
  }
}

TEST(NodeUpdate, WhatNothingTouchedIsNotComputedAgain) {
  SceneValues values;
  Scene scene(values);
  scene.graph->UpdateScene(0.0f);
  const std::vector<Stamps> before = StampsOf(*scene.graph);
  scene.graph->UpdateScene(0.0f);
  const std::vector<Stamps> still = StampsOf(*scene.graph);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(still[i].transformation, before[i].transformation) << "node " << i;
    EXPECT_EQ(still[i].box, before[i].box) << "node " << i;
  }

  // One object moves: its subtree and the boxes above it are new, its
  // siblings keep theirs.
  scene.objects[2]->SetTransformation(Math::TranslationMatrix(9, 9, 0));
  const std::uint64_t siblingTransformation = scene.objects[1]->GetTransformationStamp();
  const std::uint64_t siblingBox = scene.objects[1]->GetBoundingVolume().GetStamp();
  const std::uint64_t layerTransformation = scene.layer->GetTransformationStamp();
  const std::uint64_t layerBox = scene.layer->GetBoundingVolume().GetStamp();
  const std::uint64_t movedBox = scene.objects[2]->GetBoundingVolume().GetStamp();
  scene.graph->UpdateScene(0.0f);
  EXPECT_EQ(scene.objects[1]->GetTransformationStamp(), siblingTransformation);
  EXPECT_EQ(scene.objects[1]->GetBoundingVolume().GetStamp(), siblingBox);
  EXPECT_EQ(scene.layer->GetTransformationStamp(), layerTransformation);
  EXPECT_NE(scene.layer->GetBoundingVolume().GetStamp(), layerBox);
  EXPECT_NE(scene.objects[2]->GetBoundingVolume().GetStamp(), movedBox);
}

// A child's update may take an earlier sibling, already merged, out of the
// group; the group must build its box without reading the node that left.
Core::SmartPtr<Node>* leaving = nullptr;
Group* leavingFrom = nullptr;

TEST(NodeUpdate, ASiblingRemovedDuringTheUpdateIsNotReadAfterItLeft) {
  SceneValues values;
  Scene scene(values);
  scene.graph->UpdateScene(0.0f);
  scene.graph->UpdateScene(0.0f);
  // Object 3's update takes object 1 out (the layer holds the last
  // reference) and moves object 3, so the layer builds its box again after
  // object 1 has gone.
  Core::SmartPtr<Node> second = scene.objects[1].Get();
  scene.objects[1].Reset();
  leaving = &second;
  leavingFrom = scene.layer.Get();
  scene.objects[3]->SetUpdateCallback([](Node& node, float) {
    if (!leaving || !*leaving) return;
    Core::SmartPtr<Node> gone = *leaving;
    leaving->Reset();
    leavingFrom->RemoveChild(gone);
    static_cast<TransformationGroup&>(node).SetTransformation(Math::TranslationMatrix(300, 0, 0));
    node.SetUpdateCallback(nullptr);
  });
  scene.graph->UpdateScene(0.0f);
  leaving = nullptr;
  ASSERT_EQ(scene.layer->GetChildCount(), static_cast<std::uint32_t>(kObjects - 1));

  // What merged before the removal stays in the box: the layer's own box,
  // objects 0 to 2 as they were, object 3 moved. The update walks on from
  // object 3's place in the shortened list, so object 4 waits for the next.
  Scene fresh(values);
  fresh.graph->UpdateScene(0.0f);
  Engine::BoundingVolume expected;
  expected.Transform(scene.layer->WorldTransformation());
  for (int i = 0; i < 3; ++i) expected.Merge(fresh.objects[i]->GetBoundingVolume());
  expected.Merge(scene.objects[3]->GetBoundingVolume());
  const Math::BoundingBox& box = scene.layer->GetBoundingVolume().GetBox();
  EXPECT_EQ(std::memcmp(box.corners, expected.GetBox().corners, sizeof box.corners), 0);
}

}  // namespace

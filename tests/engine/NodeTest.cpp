/*
 * Checks scene nodes, bounding volumes, line outlines, meshes and cameras through their public
 * calls. Tests that need a renderer use a RecordingRenderer and read back the matrices or draws it
 * kept. World transformations and merged group boxes are read after an update has run, because
 * setting a local transformation does not by itself carry it down the tree. The box tests compare
 * bytes, not rounded values, so a quicker way of computing a corner must give exactly the same
 * floats. The test cases share no fixture and build their own objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine_BoundingVolume.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_Mesh.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "tests/engine/RecordingRendererSupport.h"
#include "tests/engine/StandInNodesSupport.h"

namespace {

using Core::SmartPtr;
using Engine::Group;
using Engine::Node;
using Engine::TransformationGroup;

// Sets the local transformation only; a test that reads the world transformation has to run an
// update first.
SmartPtr<TransformationGroup> Translated(float x, float y, float z) {
  SmartPtr<TransformationGroup> group = new TransformationGroup();
  group->SetTransformation(Math::TranslationMatrix(x, y, z));
  return group;
}

// The translation sits in elements 12 to 14, so TranslationMatrix(10, 0, 0) has its 10 in m[12].
Math::Vector3D TranslationOf(const Math::Matrix4x4& m) { return Math::Vector3D(m.m[12], m.m[13], m.m[14]); }

TEST(Node, TransformsComposeDownTheTree) {
  EngineTest::RecordingRenderer renderer;
  Engine::SceneGraph scene(&renderer);
  SmartPtr<TransformationGroup> outer = Translated(0, 5, 0);
  SmartPtr<TransformationGroup> inner = Translated(10, 0, 0);
  SmartPtr<Group> plain = new Group();
  SmartPtr<Node> leaf = new Node();
  scene.AddChild(outer);
  outer->AddChild(inner);
  inner->AddChild(plain);
  inner->AddChild(leaf);
  // World transformations are worked out here from the root down: (0, 5, 0) from outer and (10, 0,
  // 0) from inner give (10, 5, 0). The plain group and the leaf have no transformation of their
  // own and must equal inner's exactly.
  scene.UpdateScene(0.016f);
  EXPECT_EQ(TranslationOf(inner->WorldTransformation()), Math::Vector3D(10, 5, 0));
  EXPECT_EQ(plain->WorldTransformation(), inner->WorldTransformation());
  EXPECT_EQ(leaf->WorldTransformation(), inner->WorldTransformation());
  Math::Matrix4x4 out;
  EXPECT_EQ(TranslationOf(inner->GetTransformation(out)), Math::Vector3D(10, 5, 0));
  // Without a parent the local transformation stands alone.
  SmartPtr<TransformationGroup> loose = Translated(3, 0, 0);
  EXPECT_EQ(TranslationOf(loose->GetTransformation(out)), Math::Vector3D(3, 0, 0));
}

TEST(Node, GroupBoxesMergeUpwards) {
  EngineTest::RecordingRenderer renderer;
  Engine::SceneGraph scene(&renderer);
  SmartPtr<TransformationGroup> group = Translated(0, 0, 0);
  SmartPtr<TransformationGroup> right = Translated(100, 0, 0);
  SmartPtr<TransformationGroup> hidden = Translated(-100, 0, 0);
  // Has to be set before the update, which is when the group's box is merged from its children.
  hidden->mergeIntoParent = 0;
  scene.AddChild(group);
  group->AddChild(right);
  group->AddChild(hidden);
  scene.UpdateScene(0.0f);
  const Math::BoundingBox& box = group->GetBoundingVolume().GetBox();
  // Starts beyond any corner in the test, so the first corner replaces both. All eight are scanned
  // because the result should not depend on which corner holds the smallest x.
  float lo = 1e9f, hi = -1e9f;
  for (const auto& c : box.corners) {
    lo = std::min(lo, c.x);
    hi = std::max(hi, c.x);
  }
  EXPECT_FLOAT_EQ(lo, -5.0f);  // its own box; the unmerged child adds nothing
  // The right child's own box reaches 5 from its centre, which lies at 100. Had the hidden child
  // been merged, lo would be -105 instead of -5.
  EXPECT_FLOAT_EQ(hi, 105.0f);
}

// Transform shares the products of an extent box's corners; each corner
// must still be matrix * corner to the bit, and a box of other corners takes
// the plain way.
TEST(Node, BoundingVolumeCornersAreTheMatrixTimesEachLocalCornerToTheBit) {
  Math::Matrix4x4 turned = Math::TranslationMatrix(3.25f, -7.5f, 0.125f) * Math::RotationMatrixZ(33.0f) *
                           Math::ScaleMatrix(64.0f, -48.0f, 1.0f);
  // Z rotation, scale and translation leave m[2] and m[6] at zero, so x and y would add nothing to
  // the resulting z. Filling them makes a dropped term show.
  turned.m[2] = 0.3f;  // a matrix with every term in play
  turned.m[6] = -0.7f;
  // The negative zeros matter because the comparison is by bytes: -0.0f and 0.0f are equal to ==,
  // yet differ to memcmp.
  const Math::Matrix4x4 matrices[] = {Math::IdentityMatrix(), turned,
                                      Math::TranslationMatrix(-0.0f, 0.0f, -0.0f)};
  Math::BoundingBox extent;
  extent.SetExtents(Math::Vector3D(-0.5f, -0.5f, -1.0f), Math::Vector3D(0.5f, 0.5f, 0.0f));
  Math::BoundingBox skewed = extent;
  // Moving one corner off the extents means its coordinates are no longer shared with its
  // neighbours, so products cannot be reused for it.
  skewed.corners[2] = Math::Vector3D(0.1f, 0.9f, -0.3f);
  const Math::BoundingBox boxes[] = {extent, skewed};
  for (const Math::BoundingBox& box : boxes) {
    Engine::BoundingVolume volume;
    volume.SetBox(box);
    // Copies and assignments keep what Transform reads of the local box.
    Engine::BoundingVolume copy(volume);
    Engine::BoundingVolume assigned;
    assigned = volume;
    // Both copies were taken before any Transform, so they must have received the local box in
    // full and not just a finished result.
    for (Engine::BoundingVolume* transformed : {&volume, &copy, &assigned}) {
      for (const Math::Matrix4x4& matrix : matrices) {
        // Each call starts again from the local box. The matrices do not build up over the loop,
        // which is why the expected corner uses this matrix alone.
        transformed->Transform(matrix);
        for (int i = 0; i < 8; ++i) {
          const Math::Vector3D expected = matrix * box.corners[i];
          EXPECT_EQ(std::memcmp(&transformed->GetBox().corners[i], &expected, sizeof expected), 0) << "corner " << i;
        }
      }
    }
  }
}

TEST(Node, FindByNameSearchesDepthFirstGroupBeforeChildren) {
  EngineTest::RecordingRenderer renderer;
  Engine::SceneGraph scene(&renderer);
  // Names come only from streams and copies; a setter stands in for them.
  SmartPtr<Group> a = new Group();
  a->SetName("x");
  SmartPtr<Group> b = new Group();
  SmartPtr<Node> deep = new Node();
  deep->SetName("x");
  SmartPtr<Node> other = new Node();
  other->SetName("y");
  scene.AddChild(b);
  b->AddChild(deep);
  scene.AddChild(a);
  a->AddChild(other);
  SmartPtr<Node> found;
  // The scene lists b before a, so the search goes down into b and meets deep before it reaches a,
  // though a has the same name and lies higher in the tree.
  EXPECT_EQ(scene.FindByName(found, "x").Get(), deep.Get());
  // A group tests its own name before its children's, so it can be its own result.
  EXPECT_EQ(a->FindByName(found, "x").Get(), a.Get());
  EXPECT_EQ(scene.FindByName(found, "y").Get(), other.Get());
  EXPECT_FALSE(scene.FindByName(found, "z"));
}

TEST(Node, HidingASubtreeTakesTheRecursiveForm) {
  EngineTest::RecordingRenderer renderer;
  Engine::SceneGraph scene(&renderer);
  scene.SetViewportCount(1);
  SmartPtr<Group> group = new Group();
  SmartPtr<EngineTest::QuadNode> a = new EngineTest::QuadNode(4, 4, Math::Color());
  SmartPtr<EngineTest::QuadNode> b = new EngineTest::QuadNode(4, 4, Math::Color());
  a->hudObject = b->hudObject = 1;  // never culled
  scene.AddChild(group);
  group->AddChild(a);
  group->AddChild(b);
  // The second argument chooses recursion. Without it only the group's own flag changes, and both
  // quads are still submitted once each: 1 + 1 = 2.
  group->SetVisible(false, false);
  scene.RenderTree();
  EXPECT_EQ(a->submissions + b->submissions, 2);
  group->SetVisible(false, true);
  scene.RenderTree();
  // The count is a running total, so an unchanged 2 means that this walk submitted neither quad.
  EXPECT_EQ(a->submissions + b->submissions, 2);
  EXPECT_FALSE(a->GetVisible());
  // Listed twice, drawn twice.
  group->SetVisible(true, true);
  group->AddChild(a);
  scene.RenderTree();
  // One submission from the first walk and two from this one, as the group now lists the quad
  // twice.
  EXPECT_EQ(a->submissions, 3);
  scene.GetRenderQueue().Clear();
}

TEST(Node, RemovedChildrenAndChildrenOfADeadGroupForgetTheirParent) {
  SmartPtr<Node> child = new Node();
  {
    SmartPtr<Group> group = new Group();
    group->AddChild(child);
    group->AddChild(child);
    // Takes out one listing, not every listing of the child, so the parent has to stay until the
    // last one goes.
    group->RemoveChild(child);
    EXPECT_EQ(child->GetParent(), group.Get());  // still listed once
    group->RemoveChild(child);
    EXPECT_EQ(child->GetParent(), nullptr);
    // Added again so that the group dies at the end of the block with the child still listed. The
    // outer pointer keeps the child alive, and its parent must then be null.
    group->AddChild(child);
  }
  EXPECT_EQ(child->GetParent(), nullptr);
  child->Update(0.0f);  // reads no dead parent
}

TEST(Node, UpdateCallbackAndControllersRunInOrder) {
  // Static because a member function of a local struct cannot use the enclosing function's
  // automatic variables, and the callback captures nothing. It outlives the test, so it is cleared
  // for repeated runs.
  static std::vector<int> order;
  order.clear();
  struct Controller : Engine::NodeController {
    Core::Object* Clone() const override { return new Controller(*this); }
    void Update(float) override { order.push_back(2); }
  };
  Node node;  // a node inside another object: never handed out counted
  node.SetUpdateCallback([](Node&, float) { order.push_back(1); });
  node.AddController(new Controller());
  node.Update(0.5f);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  SmartPtr<Node> copy = static_cast<Node*>(node.Clone());
  // The cloned controller must name the cloned node; if it still named the original, it would act
  // on the wrong node.
  EXPECT_EQ(copy->GetController(0)->GetNode(), copy.Get());
}

TEST(Node, CopiesCloneChildrenAndDebugMeshes) {
  SmartPtr<TransformationGroup> group = Translated(1, 2, 3);
  group->SetName("g");
  group->AddChild(new Node());
  SmartPtr<TransformationGroup> copy = static_cast<TransformationGroup*>(group->Clone());
  // An assertion that stops the test, since the lines below index child 0.
  ASSERT_EQ(copy->GetChildCount(), 1u);
  EXPECT_NE(copy->GetChild(0).Get(), group->GetChild(0).Get());
  // The child is a new object whose parent is the copy, so neither tree reaches into the other.
  EXPECT_EQ(copy->GetChild(0)->GetParent(), copy.Get());
  EXPECT_EQ(*copy->GetLocalTransformation(), *group->GetLocalTransformation());
  EXPECT_EQ(copy->GetName(), "g");
  // With a shared mesh, refreshing the outline of one volume would overwrite that of the other.
  EXPECT_NE(copy->GetBoundingVolume().GetDebugMesh().Get(), group->GetBoundingVolume().GetDebugMesh().Get());
}

TEST(BoundingVolume, ColoursTransformAndMerge) {
  Engine::BoundingVolume a;
  Engine::BoundingVolume b;
  EXPECT_FALSE(a.GetDebugColor() == b.GetDebugColor());
  EXPECT_EQ(a.GetDebugColor().a, 0.5f);
  a.Transform(Math::TranslationMatrix(3, 0, 0));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.GetBox().corners[i].x, a.GetLocalBox().corners[i].x + 3);
    EXPECT_EQ(a.GetBox().corners[i].y, a.GetLocalBox().corners[i].y);
  }
  Math::BoundingBox left, right;
  left.SetExtents(Math::Vector3D(0, 0, 0), Math::Vector3D(1, 1, 1));
  right.SetExtents(Math::Vector3D(2, 0, 0), Math::Vector3D(3, 1, 1));
  // SetBox replaces the current box too and drops the earlier move by 3. The merge below expects
  // left at x 0 to 1, not 3 to 4.
  a.SetBox(left);
  b.SetBox(right);
  a.Merge(b);
  // The merged box spans x from 0 to 3; corner 0 lies on the high side and corner 6 on the low
  // side.
  EXPECT_EQ(a.GetBox().corners[0].x, 3.0f);
  EXPECT_EQ(a.GetBox().corners[6].x, 0.0f);
  a.RefreshDebugMesh();
  EXPECT_EQ(a.GetDebugMesh()->Positions()[0], a.GetBox().corners[0]);
}

// A merge takes every corner the box holds, however it came by them: set,
// carried through a turning matrix, written through CurrentBox, merged
// before, copied or assigned.
TEST(BoundingVolume, MergesTakeEveryCornerHoweverTheBoxCameByThem) {
  Math::Matrix4x4 turned = Math::TranslationMatrix(3.25f, -7.5f, 0.125f) * Math::RotationMatrixZ(33.0f);
  Math::BoundingBox extent;
  extent.SetExtents(Math::Vector3D(-0.5f, -0.5f, -1.0f), Math::Vector3D(0.5f, 0.5f, 0.0f));
  Math::BoundingBox skewed = extent;
  skewed.corners[2] = Math::Vector3D(0.1f, 0.9f, -0.3f);
  Engine::BoundingVolume other;
  other.SetBox(extent);
  // Turned so that the corners of the box merged in do not line up with the axes either.
  other.Transform(Math::TranslationMatrix(0.25f, 0.5f, 0.0f) * Math::RotationMatrixZ(-20.0f));
  using Step = std::function<void(Engine::BoundingVolume&)>;
  const std::vector<std::pair<const char*, Step>> steps = {
      {"set to extents", [&](Engine::BoundingVolume& v) { v.SetBox(extent); }},
      {"set to a skewed box", [&](Engine::BoundingVolume& v) { v.SetBox(skewed); }},
      {"turned", [&](Engine::BoundingVolume& v) { v.Transform(turned); }},
      {"turned on read", [&](Engine::BoundingVolume& v) { v.TransformOnRead(turned); }},
      {"written", [&](Engine::BoundingVolume& v) { v.CurrentBox().corners[5] = Math::Vector3D(-9.0f, 4.0f, 2.0f); }},
      {"merged", [&](Engine::BoundingVolume& v) { v.Merge(other); }},
      {"copied", [&](Engine::BoundingVolume& v) { v = Engine::BoundingVolume(v); }},
  };
  // Runs each ordered pair of the seven steps, 49 in all and including a step after itself,
  // because what a volume keeps about its box may depend on the step before.
  for (const auto& [firstName, first] : steps) {
    for (const auto& [secondName, second] : steps) {
      SCOPED_TRACE(std::string(firstName) + ", then " + secondName);
      Engine::BoundingVolume volume;
      first(volume);
      second(volume);
      Math::BoundingBox expected;
      // Has to come before the merge, which overwrites the box it reads. GetBox also builds a box
      // left by TransformOnRead, so here such a box is merged after it was built; the next test
      // merges one unread.
      Math::BoundingBox::MergeCorners(volume.GetBox(), other.GetBox(), expected);
      volume.Merge(other);
      EXPECT_EQ(std::memcmp(volume.GetBox().corners, expected.corners, sizeof expected.corners), 0);
      EXPECT_EQ(std::memcmp(&volume.GetBox().center, &expected.center, sizeof expected.center), 0);
    }
  }
}

// A box left to be built on its first read is, whoever reads it first, the
// box Transform makes at once; its stamp moves when it is set, not when it
// is built. What replaces it before a read wins.
TEST(BoundingVolume, ABoxBuiltOnReadIsTheBoxTransformMakes) {
  const Math::Matrix4x4 turned = Math::TranslationMatrix(-4.5f, 2.25f, 0.0f) * Math::RotationMatrixZ(71.0f) *
                                 Math::ScaleMatrix(-16.0f, 16.0f, 1.0f);
  Math::BoundingBox sprite;
  sprite.SetExtents(Math::Vector3D(-0.5f, -0.5f, -1.0f), Math::Vector3D(0.5f, 0.5f, 0.0f));
  Math::BoundingBox skewed = sprite;
  skewed.corners[3] = Math::Vector3D(0.7f, -0.2f, 0.4f);
  Math::BoundingBox replaced;
  replaced.SetExtents(Math::Vector3D(1, 2, 3), Math::Vector3D(4, 5, 6));
  Engine::BoundingVolume other;
  other.SetBox(sprite);
  using Read = std::function<Math::BoundingBox(Engine::BoundingVolume&)>;
  // Each read returns its box by value, because several take it from a local or temporary volume
  // that is gone when the lambda ends.
  const std::vector<std::pair<const char*, Read>> reads = {
      {"read", [](Engine::BoundingVolume& v) { return v.GetBox(); }},
      {"copied", [](Engine::BoundingVolume& v) { return Engine::BoundingVolume(v).GetBox(); }},
      {"assigned",
       [](Engine::BoundingVolume& v) {
         Engine::BoundingVolume copy;
         copy = v;
         return copy.GetBox();
       }},
      {"merged into another",
       [&](Engine::BoundingVolume& v) {
         Engine::BoundingVolume into = other;
         into.Merge(v);
         return into.GetBox();
       }},
      {"merged with another",
       [&](Engine::BoundingVolume& v) {
         v.Merge(other);
         return v.GetBox();
       }},
      {"written", [](Engine::BoundingVolume& v) { return v.CurrentBox(); }},
      {"outlined",
       [](Engine::BoundingVolume& v) {
         v.RefreshDebugMesh();
         Math::BoundingBox box;
         // Only the corners can be recovered from the mesh; the centre is not filled in, so the
         // comparison below leaves it out.
         for (int i = 0; i < 8; ++i) box.corners[i] = v.GetDebugMesh()->Positions()[i];
         return box;
       }},
      {"set before the read",
       [&](Engine::BoundingVolume& v) {
         v.SetBox(replaced);
         return v.GetBox();
       }},
      {"moved before the read",
       [](Engine::BoundingVolume& v) {
         // Transform works from the local box, so the pending matrix is dropped and not combined
         // with this one.
         v.Transform(Math::TranslationMatrix(1, 1, 1));
         return v.GetBox();
       }},
  };
  for (const Math::BoundingBox& local : {sprite, skewed}) {
    for (const auto& [name, read] : reads) {
      SCOPED_TRACE(name);
      Engine::BoundingVolume now, later;
      now.SetBox(local);
      later.SetBox(local);
      now.Transform(turned);
      const std::uint64_t before = later.GetStamp();
      later.TransformOnRead(turned);
      const std::uint64_t set = later.GetStamp();
      EXPECT_NE(set, before);
      EXPECT_EQ(later.GetStamp(), set);
      const Math::BoundingBox expected = read(now);
      // The same read runs on both volumes, which differ only in when their box is built, so any
      // difference comes from the delay.
      const Math::BoundingBox got = read(later);
      EXPECT_EQ(std::memcmp(got.corners, expected.corners, sizeof expected.corners), 0);
    }
  }
  Engine::BoundingVolume read;
  read.TransformOnRead(turned);
  const std::uint64_t stamp = read.GetStamp();
  (void)read.GetBox();
  // If the first read moved the stamp, whoever compares stamps would take a mere read for a
  // change.
  EXPECT_EQ(read.GetStamp(), stamp);
}

TEST(Circle, OutlinesFollowTheStep) {
  struct Case {
    std::uint32_t step;
    std::size_t segments;
  };
  // There are 360 / step + 1 segments in whole numbers: 90 gives 5, 7 gives 51 + 1 = 52, and 400
  // gives 0 + 1 = 1. Step 0 comes out like step 1, with 361.
  for (const Case& c : {Case{90, 5}, Case{1, 361}, Case{7, 52}, Case{0, 361}, Case{400, 1}}) {
    SCOPED_TRACE(c.step);
    Engine::Circle circle(10.0f, c.step);
    EXPECT_EQ(circle.GetPoints().size(), 2 * c.segments);
  }
  Engine::Circle quarter(10.0f, 90);
  const auto& p = quarter.GetPoints();
  // Points go in pairs, start then end, and each segment starts where the last one ended. The
  // first has no length: it starts and ends at angle 0.
  const Math::Vector3D expected[10] = {{10, 0, 0}, {10, 0, 0}, {10, 0, 0},  {0, 10, 0},  {0, 10, 0},
                                       {-10, 0, 0}, {-10, 0, 0}, {0, -10, 0}, {0, -10, 0}, {10, 0, 0}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(p[i].x, expected[i].x, 1e-4f) << i;
    EXPECT_NEAR(p[i].y, expected[i].y, 1e-4f) << i;
  }
  // Step 7 stops at 357 degrees: the outline stays open.
  Engine::Circle open(10.0f, 7);
  // The last point is at 51 * 7 = 357 degrees, where y is about -0.52; a closed outline would end
  // at a y of nearly 0.
  EXPECT_GT(std::fabs(open.GetPoints().back().y), 0.1f);
}

TEST(Lines, SegmentsAndCopies) {
  SmartPtr<Engine::Lines> lines = new Engine::Lines();
  lines->AddLine({0, 0, 0}, {1, 1, 0});
  lines->SetLineEnd(0, {2, 2, 0});
  lines->SetLineStart(5, {9, 9, 9});  // names no segment
  EXPECT_EQ(*lines->GetLineEnd(0), Math::Vector3D(2, 2, 0));
  // Only segment 0 exists, so the getter returns null; callers must check before they dereference.
  EXPECT_EQ(lines->GetLineStart(1), nullptr);
  lines->color = Math::Color(1, 0, 0, 1);
  lines->opacity = 0.5f;
  SmartPtr<Engine::Lines> copy = static_cast<Engine::Lines*>(lines->Clone());
  EXPECT_EQ(copy->GetPoints(), lines->GetPoints());
  // Clone carries the points over but not the look: the copy is white at full opacity although the
  // original is red at 0.5.
  EXPECT_EQ(copy->color, Math::Color(1, 1, 1, 1));
  EXPECT_EQ(copy->opacity, 1.0f);
}

TEST(Mesh, CopiesOwnTheirArraysAndShareBuffers) {
  SmartPtr<Engine::Mesh> mesh = new Engine::Mesh();
  mesh->AddPosition({1, 2, 3});
  mesh->AddEffect(Renderer::CreateDefaultEffect());
  mesh->SetPrimitiveType(Renderer::kLines);
  SmartPtr<Engine::Mesh> copy = static_cast<Engine::Mesh*>(mesh->Clone());
  copy->SetPosition(0, {0, 0, 0});
  EXPECT_EQ(mesh->Positions()[0], Math::Vector3D(1, 2, 3));
  // Effects are cloned, so changing one on the copy leaves the original's alone, while the vertex
  // buffer pointer below is the same in both.
  EXPECT_NE(copy->GetEffect(0).Get(), mesh->GetEffect(0).Get());
  EXPECT_EQ(copy->GetVertexBuffer().Get(), mesh->GetVertexBuffer().Get());
  copy->Clear();
  EXPECT_TRUE(copy->Positions().empty());
  // Clear empties the arrays but leaves the primitive type as it was cloned.
  EXPECT_EQ(copy->GetPrimitiveType(), static_cast<std::uint32_t>(Renderer::kLines));
}

TEST(Mesh, DrawsAGroupOnlyInsideItsArrays) {
  EngineTest::RecordingRenderer renderer;
  Engine::Mesh mesh;  // only ever used in place here
  for (int i = 0; i < 6; ++i) mesh.AddPosition({static_cast<float>(i), 0, 0});
  // The first two numbers are the first and last vertex, the last one included, so 5 is the
  // highest that six vertices allow.
  mesh.AddGroup({2, 5, -1, false});
  mesh.AddGroup({0, 6, -1, false});  // one past the last vertex
  mesh.SetArrays(&renderer);
  mesh.DrawGroup(&renderer, 0);
  mesh.DrawGroup(&renderer, 1);
  mesh.DrawGroup(&renderer, 7);
  mesh.DrawGroup(&renderer, -1);
  // Only group 0 draws. Group 1 reaches past the array, and 7 and -1 name no group; all three are
  // skipped without a draw.
  ASSERT_EQ(renderer.draws.size(), 1u);
  EXPECT_EQ(renderer.draws[0].first, 2u);
  EXPECT_EQ(renderer.draws[0].last, 5u);
  EXPECT_FALSE(renderer.draws[0].indexed);
}

TEST(Camera, ProjectionViewAndRestore) {
  EngineTest::RecordingRenderer renderer;
  // Neither matrix is the identity, so a Restore that merely reset them would not pass for one
  // that puts back what was there.
  renderer.projection = Math::ScaleMatrix(2, 2, 2);
  renderer.view = Math::TranslationMatrix(7, 7, 7);
  const Math::Matrix4x4 projectionBefore = renderer.projection;
  const Math::Matrix4x4 viewBefore = renderer.view;

  SmartPtr<Group> holder = Translated(100, 50, 0);
  SmartPtr<Engine::Camera> camera = new Engine::Camera(45.0f, 0.1f, 10000.0f);
  holder->AddChild(camera);
  // No update runs on the holder, so its world transformation is set by hand; the camera's Update
  // takes its position from it.
  holder->SetWorldTransformation(Math::TranslationMatrix(100, 50, 0));
  camera->Update(0.0f);
  EXPECT_EQ(camera->GetWorldPosition(), Math::Vector3D(100, 50, 0));

  camera->SetFOV(45.0f);
  camera->Apply(&renderer, 1024, 768);
  // The scale is one over the tangent of half the field of view, here about 2.414. The x scale
  // divides it by the aspect ratio 4 / 3, giving about 1.811.
  const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
  EXPECT_NEAR(renderer.projection.m[5], f, 1e-5f);
  EXPECT_NEAR(renderer.projection.m[0], f / (1024.0f / 768.0f), 1e-5f);
  // The view undoes the camera's world transformation, hence the negated position.
  EXPECT_EQ(TranslationOf(renderer.view), Math::Vector3D(-100, -50, 0));
  camera->Restore(&renderer);
  EXPECT_EQ(renderer.projection, projectionBefore);
  EXPECT_EQ(renderer.view, viewBefore);

  // A new field of view waits for the next Apply.
  camera->SetFOV(90.0f);
  EXPECT_NEAR(camera->GetFrustum().projection.m[5], f, 1e-5f);
  camera->Apply(&renderer, 1024, 768);
  // Half of 90 degrees is 45, whose tangent is 1, so the scale drops from about 2.414 to 1.
  EXPECT_NEAR(camera->GetFrustum().projection.m[5], 1.0f, 1e-5f);
}

TEST(Camera, FrustumMeshStaysWithTheCamera) {
  EngineTest::RecordingRenderer renderer;
  // Declared outside the block so that this reference outlives both the camera and the scene
  // graph.
  SmartPtr<Engine::Mesh> mesh;
  {
    Engine::SceneGraph scene(&renderer);
    SmartPtr<Engine::Camera> camera = new Engine::Camera(45.0f, 0.1f, 100.0f);
    camera->frustumVisible = 1;
    // The camera was never added to the scene; its item still has to land in this scene's queue.
    camera->RenderTree();
    ASSERT_EQ(scene.GetRenderQueue().GetSortedItems().size(), 1u);  // the default effect is blended
    mesh = camera->GetFrustumMesh();
    // Emptied before the count is taken, so that nothing queued can add to the two references
    // expected.
    scene.GetRenderQueue().Clear();
    EXPECT_EQ(mesh->GetReferenceCount(), 2u);  // the camera's and ours
    EXPECT_EQ(mesh->Colors()[0], Math::Color(1, 1, 1, 0.5f));
  }
  EXPECT_EQ(mesh->GetReferenceCount(), 1u);
  // A destroyed scene graph leaves no dangling current pointers behind.
  EXPECT_EQ(Engine::SceneGraph::GetCurrent(), nullptr);
  EXPECT_EQ(Engine::RenderQueue::GetCurrent(), nullptr);
}

}  // namespace

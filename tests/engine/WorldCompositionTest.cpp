// A transformation group's world is its parent's world times its local
// transformation, to the bit (saved scenes store world matrices), whatever
// shortcut the update takes for a parent of identity.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "tests/engine/RecordingRendererSupport.h"

namespace WorldComposition {
namespace {

using Core::SmartPtr;
using Engine::TransformationGroup;

// Takes the matrix by value and returns the changed copy, so calls can be nested to set several
// elements and the caller's matrix stays as it was.
Math::Matrix4x4 WithElement(Math::Matrix4x4 m, int index, float value) {
  m.m[index] = value;
  return m;
}

TEST(WorldComposition, AGroupsWorldIsItsParentsTimesItsLocalToTheBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const Math::Matrix4x4 turn = Math::TranslationMatrix(12.5f, -3.0f, 0) * Math::RotationMatrixZ(33.0f);
  struct Local {
    const char* what;
    Math::Matrix4x4 matrix;
  };
  // These are values for which multiplying by the identity is not the same as copying. In a full
  // product a negative zero can turn into +0, because -0 + 0 is +0, and an infinity times 0 gives
  // NaN, which spreads to other elements. A shortcut that merely copies the local matrix would
  // differ in those bits.
  const Local locals[] = {
      {"identity", Math::Matrix4x4()},
      {"moved and turned", turn},
      {"a negative zero on the diagonal", WithElement(turn, 10, -0.0f)},
      {"a negative zero off it", WithElement(turn, 14, -0.0f)},
      {"a negative zero in a column of negatives",
       WithElement(WithElement(WithElement(Math::ScaleMatrix(-1, -2, -3), 4, -0.0f), 1, -4.0f), 3, -5.0f)},
      {"an infinite element", WithElement(turn, 12, inf)},
      {"a NaN", WithElement(turn, 5, nan)},
      {"a denormal", WithElement(turn, 13, tiny)},
  };
  struct Parent {
    const char* what;
    Math::Matrix4x4 world;
  };
  // The second parent compares equal to the identity as floats, yet its bits differ, so a shortcut
  // that tests with == could take it for the identity.
  const Parent parents[] = {
      {"the identity", Math::Matrix4x4()},
      {"the identity with a negative zero", WithElement(Math::Matrix4x4(), 4, -0.0f)},
      {"a translation", Math::TranslationMatrix(1, 2, 3)},
  };
  EngineTest::RecordingRenderer renderer;
  for (const Parent& parent : parents) {
    for (const Local& local : locals) {
      SCOPED_TRACE(parent.what);
      SCOPED_TRACE(local.what);
      // A new scene for each of the 24 pairs keeps a world computed for one pair from hiding a
      // missed update in the next.
      Engine::SceneGraph scene(&renderer);
      scene.SetWorldTransformation(parent.world);
      SmartPtr<TransformationGroup> group = new TransformationGroup();
      SmartPtr<TransformationGroup> below = new TransformationGroup();
      scene.AddChild(group);
      group->AddChild(below);
      // The group starts with a translation by zero, so in the first update its world equals the
      // scene's. Under the identity scene the lower group thus first meets an identity parent, and
      // then a changed one in the second update.
      group->SetTransformation(Math::TranslationMatrix(0, 0, 0));
      below->SetTransformation(local.matrix);
      scene.UpdateScene(0.0f);
      // Then the local transformation changes under a parent already seen.
      group->SetTransformation(local.matrix);
      scene.UpdateScene(0.0f);
      const Math::Matrix4x4 expected = scene.WorldTransformation() * local.matrix;
      // Compared as bytes, since == would accept -0 for +0 and would reject a NaN even against
      // itself.
      EXPECT_EQ(std::memcmp(group->WorldTransformation().m, expected.m, sizeof expected.m), 0);
      // The expectation starts from the group's actual world, so a fault in the group isn't
      // reported a second time for the one below.
      const Math::Matrix4x4 expectedBelow = group->WorldTransformation() * local.matrix;
      EXPECT_EQ(std::memcmp(below->WorldTransformation().m, expectedBelow.m, sizeof expectedBelow.m), 0);
    }
  }
}

// The parent's world changing to and from the identity is seen.
TEST(WorldComposition, AParentTurningIntoTheIdentityAndBackIsSeen) {
  EngineTest::RecordingRenderer renderer;
  Engine::SceneGraph scene(&renderer);
  SmartPtr<TransformationGroup> group = new TransformationGroup();
  scene.AddChild(group);
  const Math::Matrix4x4 local = Math::TranslationMatrix(4, 5, 6) * Math::RotationMatrixZ(-20.0f);
  group->SetTransformation(local);
  // The identity comes both first and after a scale, so the update is tested going into the
  // shortcut as well as out of it.
  const Math::Matrix4x4 worlds[] = {Math::Matrix4x4(), Math::ScaleMatrix(2, 2, 2), Math::Matrix4x4(),
                                    Math::TranslationMatrix(-7, 0, 1)};
  // The local transformation is set only once, so a group that recomputes only when its own matrix
  // changes would fail from the second world on. Under the scale by 2, for example, the
  // translation (4, 5, 6) must become (8, 10, 12).
  for (const Math::Matrix4x4& world : worlds) {
    scene.SetWorldTransformation(world);
    scene.UpdateScene(0.0f);
    const Math::Matrix4x4 expected = world * local;
    EXPECT_EQ(std::memcmp(group->WorldTransformation().m, expected.m, sizeof expected.m), 0);
  }
}

}  // namespace
}  // namespace WorldComposition

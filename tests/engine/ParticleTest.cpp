/*
 * Checks how a particle system turns its particles into camera-facing quads, what it hands to the
 * render queue and how large a culling box it reports. Most tests take a system over a 16 by 8
 * texture, write particles or settings into it, call the step under test and then read the mesh,
 * queue or box. Parents are plain stack nodes whose world matrix is set by hand, so no scene
 * update is involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine_ParticleSystem.h"
#include "engine/Engine_RenderQueue.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Core::SmartPtr;
using Engine::Particle;
using Engine::ParticleSystem;

constexpr float kEps = 1e-4f;

SmartPtr<ParticleSystem> System(std::uint32_t count) {
  return new ParticleSystem(new LeavesTest::SizedTexture(16, 8), count);
}

void ExpectNear(const Math::Vector3D& a, const Math::Vector3D& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, kEps) << what;
  EXPECT_NEAR(a.y, b.y, kEps) << what;
  EXPECT_NEAR(a.z, b.z, kEps) << what;
}

TEST(ParticleSystem, BuildsSixVerticesPerParticleOnce) {
  SmartPtr<ParticleSystem> system = System(5);
  const Engine::Mesh& mesh = *system->GetMesh();
  EXPECT_EQ(mesh.Positions().size(), 30u);
  EXPECT_EQ(mesh.Colors().size(), 30u);
  EXPECT_EQ(mesh.Indices().size(), 30u);
  EXPECT_EQ(mesh.TexCoords()[2], Math::Vector2D(1, 1));
  EXPECT_EQ(mesh.TexCoords()[4], Math::Vector2D(0, 1));
  // The group's end is inclusive: 5 particles times 6 vertices give 0 to 29.
  EXPECT_EQ(mesh.GetGroup(0)->last, 29u);
  // An unchanged address and size show that a rebuild writes in place instead of reallocating
  // particles or appending vertices.
  const Particle* before = system->GetParticles();
  system->BuildQuads(Math::IdentityMatrix());
  EXPECT_EQ(system->GetParticles(), before);
  EXPECT_EQ(mesh.Positions().size(), 30u);
}

TEST(ParticleSystem, QuadsFaceTheCameraAndTurnByTheirAngle) {
  struct Case {
    const char* what;
    float cameraDegrees;  // the view turns the world about z by minus this
    float angle;
    // Corner 0 and corner 1 relative to the particle's position, as the
    // camera sees them.
    Math::Vector3D corner0, corner1;
  };
  // Half of 16 by 8 gives offsets of 8 and 4. A quarter turn maps (x, y) to (-y, x), so (-8, -4)
  // becomes (4, -8) and (8, -4) becomes (4, 8).
  const Case cases[] = {
      {"texture-sized at scale 1", 0, 0, {-8, -4, 0}, {8, -4, 0}},
      {"quarter turn counter-clockwise", 0, 90, {4, -8, 0}, {4, 8, 0}},
      {"turned camera still sees it upright", 30, 0, {-8, -4, 0}, {8, -4, 0}},
  };
  for (const Case& c : cases) {
    SmartPtr<ParticleSystem> system = System(1);
    Particle& p = system->GetParticles()[0];
    p = Particle{3, 4, 5, 1, 1, c.angle, 1, 0.5f, 0.25f, 1};
    const Math::Matrix4x4 view = Math::RotationMatrixZ(-c.cameraDegrees);
    system->BuildQuads(view);
    const auto& positions = system->GetMesh()->Positions();
    // Subtracting the centre in view space leaves just the corner offset, whatever the camera's
    // turn.
    const Math::Vector3D centre = view * Math::Vector3D(3, 4, 5);
    ExpectNear(view * positions[0] - centre, c.corner0, c.what);
    ExpectNear(view * positions[1] - centre, c.corner1, c.what);
    EXPECT_EQ(system->GetMesh()->Colors()[5], Math::Color(1, 0.5f, 0.25f, 1)) << c.what;
  }
}

TEST(ParticleSystem, LocalCoordinatesFollowTheParentElseOnlyItsDepth) {
  Engine::Node parent;
  // The turn and the x and y shift must vanish in the non-local case, leaving only the depth of
  // -3.
  parent.SetWorldTransformation(Math::TranslationMatrix(10, 20, -3) * Math::RotationMatrixZ(45));
  for (bool local : {true, false}) {
    Engine::RenderQueue queue;
    SmartPtr<ParticleSystem> system = System(2);
    system->SetParent(&parent);
    system->SetUseLocalCoordinates(local);
    system->SetBlendFactors(2, 1);
    system->RenderSelf();
    ASSERT_EQ(queue.GetSortedItems().size() + queue.GetOpaqueItems().size(), 1u);
    // Either list is accepted, because this test is about the item's matrix and blend factors, not
    // its filing.
    const Engine::RenderItem& item =
        queue.GetSortedItems().empty() ? queue.GetOpaqueItems()[0] : queue.GetSortedItems()[0];
    EXPECT_TRUE(item.ownBlend);
    EXPECT_EQ(item.sourceBlend, 2u);
    EXPECT_EQ(item.destinationBlend, 1u);
    EXPECT_EQ(item.mesh.Get(), system->GetMesh().Get());
    if (local) {
      EXPECT_EQ(item.worldMatrix, parent.WorldTransformation());
    } else {
      EXPECT_EQ(item.worldMatrix, Math::TranslationMatrix(0, 0, -3));
    }
    system->SetParent(nullptr);
  }
}

TEST(ParticleSystem, BoundingSizeSetsTheCullingBox) {
  Engine::Node parent;
  parent.SetWorldTransformation(Math::TranslationMatrix(100, 0, 0));
  SmartPtr<ParticleSystem> system = System(1);
  system->SetParent(&parent);
  system->SetBoundingSize(40);
  Math::BoundingBox box;
  system->GetWorldBoundingVolume(box);
  // A size of 40 reaches 20 to each side of the parent's x: 100 + 20 and 100 - 20. Depth does not
  // follow the size, as z stays at -1.
  EXPECT_FLOAT_EQ(box.corners[0].x, 120.0f);
  EXPECT_FLOAT_EQ(box.corners[6].x, 80.0f);
  EXPECT_FLOAT_EQ(box.corners[6].z, -1.0f);
  system->SetParent(nullptr);
}

}  // namespace

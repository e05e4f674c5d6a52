/*
 * Tests the render queue on its own and through a scene graph, against a renderer that records
 * instead of drawing. Items go in by Submit, SubmitSprite or whole nodes, are filed as opaque,
 * sorted or overlay, and come out as draw records whose order and state are compared. Batching,
 * saved and restored renderer state, culling and the current-queue pointer are covered too. Tests
 * that reuse a queue empty it with Clear between rounds, and Clear reaches the overlay list only
 * when the last viewport is current, which is why the viewport count is often set back to 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Engine_Camera.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "tests/engine/RecordingRendererSupport.h"
#include "tests/engine/StandInNodesSupport.h"

namespace {

using Core::SmartPtr;
using Engine::RenderItem;
using Engine::RenderQueue;
using EngineTest::RecordingRenderer;

// Builds four points and no indices, so its draws show up as not indexed. The three groups cover 0
// to 3, 0 to 1 and 2 to 3; since these ranges differ, a draw record alone tells which group was
// drawn. The flag goes to all three groups.
SmartPtr<Engine::Mesh> QuadMesh(bool transparent) {
  SmartPtr<Engine::Mesh> mesh = new Engine::Mesh();
  for (int i = 0; i < 4; ++i) mesh->AddPosition(Math::Vector3D(static_cast<float>(i), 0, 0));
  mesh->AddGroup({0, 3, -1, transparent});
  mesh->AddGroup({0, 1, -1, transparent});
  mesh->AddGroup({2, 3, -1, transparent});
  return mesh;
}

// Each call creates a new effect, so two calls give two effects for grouping. The expectation
// guards the precondition of the opaque cases: with a blended effect their items would be filed as
// sorted.
SmartPtr<Renderer::Effect> OpaqueEffect() {
  SmartPtr<Renderer::Effect> effect = Renderer::CreateTextEffect();
  EXPECT_FALSE(effect->blended);
  return effect;
}

// The renderer is declared before the scene because the scene is given its address; members are
// destroyed in reverse order, so the renderer also outlives the scene. The queue is a reference
// into the scene, not an object of its own.
class QueueTest : public ::testing::Test {
protected:
  RecordingRenderer renderer;
  Engine::SceneGraph scene{&renderer};
  RenderQueue& queue = scene.GetRenderQueue();
  // Line and point items hold a bare pointer to these, so they must live until the queue has
  // rendered.
  Math::Vector3D points[2] = {{0, 0, 0}, {1, 1, 0}};
};

// The first three values double as indices into the arrays of lists built in the tests. kDropped
// is 3 and matches none of them, so every list is then expected to be empty.
enum class List { kOpaque, kSorted, kOverlay, kDropped };

TEST_F(QueueTest, SubmitFilesEachItemByTheFirstMatchingRow) {
  struct Case {
    const char* name;
    bool lastViewport;
    RenderItem item;
    List list;
  };
  SmartPtr<Renderer::Effect> opaque = OpaqueEffect();
  SmartPtr<Renderer::Effect> blended = Renderer::CreateDefaultEffect();
  // Builds an item in place by letting the given function fill a default one, so each row names
  // only the fields that matter to it.
  auto item = [&](auto&& fill) {
    RenderItem i;
    fill(i);
    return i;
  };
  const std::vector<Case> cases = {
      {"sprite overlay, last viewport", true, item([](RenderItem& i) { i.spriteQuad = i.overlay = 1; }), List::kOverlay},
      {"sprite overlay, other viewport", false, item([](RenderItem& i) { i.spriteQuad = i.overlay = 1; }),
       List::kDropped},
      {"sprite", false, item([](RenderItem& i) { i.spriteQuad = 1; }), List::kSorted},
      {"mesh overlay, last viewport", true, item([&](RenderItem& i) {
         i.overlay = 1;
         i.mesh = QuadMesh(false);
         i.effect = opaque;
       }),
       List::kOverlay},
      {"mesh overlay, other viewport", false, item([&](RenderItem& i) {
         i.overlay = 1;
         i.mesh = QuadMesh(false);
         i.effect = opaque;
       }),
       List::kDropped},
      {"opaque mesh", false, item([&](RenderItem& i) {
         i.mesh = QuadMesh(false);
         i.effect = opaque;
         i.groupIndex = 0;
       }),
       List::kOpaque},
      {"transparent group", false, item([&](RenderItem& i) {
         i.mesh = QuadMesh(true);
         i.effect = opaque;
         i.groupIndex = 0;
       }),
       List::kSorted},
      {"blended effect, opaque group", false, item([&](RenderItem& i) {
         i.mesh = QuadMesh(false);
         // The effect alone is enough to make the item sorted, although its group is opaque.
         i.effect = blended;
         i.groupIndex = 0;
       }),
       List::kSorted},
      {"own blend keeps its effect's list", false, item([&](RenderItem& i) {
         i.mesh = QuadMesh(false);
         i.effect = opaque;
         // The list is chosen by the effect the item came with, which is opaque here, while the
         // filed copy carries the queue's particle effect instead.
         i.ownBlend = 1;
         i.groupIndex = 0;
       }),
       List::kOpaque},
      {"lines", false, item([&](RenderItem& i) {
         i.vertices = points;
         i.vertexCount = 2;
         i.primitiveType = 1;
       }),
       List::kSorted},
      {"points", false, item([&](RenderItem& i) {
         i.vertices = points;
         i.vertexCount = 2;
         i.primitiveType = 0;
       }),
       List::kSorted},
      {"mesh-less triangles", false, item([&](RenderItem& i) {
         i.vertices = points;
         i.vertexCount = 2;
         // Without a mesh only the lines and points rows file an item, so this type finds no list.
         i.primitiveType = 4;
       }),
       List::kDropped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 0 is the last viewport when the count is 1, but not when it is 2.
    scene.SetViewportCount(c.lastViewport ? 1 : 2);
    scene.SetViewportIndex(0);
    queue.Submit(c.item);
    const std::size_t sizes[] = {queue.GetOpaqueItems().size(), queue.GetSortedItems().size(),
                                 queue.GetOverlayItems().size()};
    for (int l = 0; l < 3; ++l) EXPECT_EQ(sizes[l], static_cast<int>(c.list) == l ? 1u : 0u) << l;
    const std::vector<RenderItem>* lists[] = {&queue.GetOpaqueItems(), &queue.GetSortedItems(),
                                              &queue.GetOverlayItems()};
    if (c.list != List::kDropped) {
      const RenderItem& filed = lists[static_cast<int>(c.list)]->front();
      // Sprites are submitted without effect or mesh; the queue fills in its own shared ones.
      if (c.item.spriteQuad) {
        EXPECT_EQ(filed.effect.Get(), queue.GetSpriteEffect().Get());
        EXPECT_EQ(filed.mesh.Get(), queue.GetUnitQuad().Get());
      } else if (c.item.ownBlend) {
        EXPECT_EQ(filed.effect.Get(), queue.GetParticleEffect().Get());
      } else {
        EXPECT_EQ(filed.effect.Get(), c.item.effect.Get());
      }
    }
    scene.SetViewportCount(1);  // so Clear empties the overlay list too
    queue.Clear();
  }
}

// A sprite node's sprite and a sprite item handed to Submit are filed alike:
// the same list, fields, effect, quad and group.
TEST_F(QueueTest, SubmitSpriteFilesWhatSubmitFilesForTheSameSprite) {
  SmartPtr<Renderer::ITexture> texture = new EngineTest::FakeTexture();
  RenderItem sprite;
  sprite.spriteQuad = 1;
  sprite.texture = texture;
  sprite.color = Math::Color(0.25f, 0.5f, 0.75f, 0.5f);
  // The translations and scales differ in every used slot, so swapped or mixed-up matrices would
  // be noticed.
  sprite.worldMatrix = Math::TranslationMatrix(3, 4, 5) * Math::ScaleMatrix(16, 8, 1);
  sprite.textureMatrix = Math::TranslationMatrix(0.25f, 0.5f, 0) * Math::ScaleMatrix(0.25f, 0.25f, 1);
  // Returns copies, because the first round's lists are cleared before the second round fills
  // them.
  const auto lists = [&] {
    return std::vector<std::vector<RenderItem>>{queue.GetOpaqueItems(), queue.GetSortedItems(),
                                                queue.GetOverlayItems()};
  };
  for (const auto& [overlay, lastViewport] : {std::pair{false, false}, {true, true}, {true, false}}) {
    SCOPED_TRACE(testing::Message() << "overlay " << overlay << ", last viewport " << lastViewport);
    scene.SetViewportCount(lastViewport ? 1 : 2);
    scene.SetViewportIndex(0);
    sprite.overlay = overlay ? 1 : 0;
    queue.Submit(sprite);
    const std::vector<std::vector<RenderItem>> submitted = lists();
    scene.SetViewportCount(1);
    queue.Clear();
    // Clear needed a count of 1, so the case's own count has to be set again or the second round
    // would be filed under different conditions.
    scene.SetViewportCount(lastViewport ? 1 : 2);
    queue.SubmitSprite(overlay, texture, sprite.color, sprite.worldMatrix, sprite.textureMatrix);
    const std::vector<std::vector<RenderItem>> made = lists();
    scene.SetViewportCount(1);
    queue.Clear();
    for (std::size_t l = 0; l < made.size(); ++l) {
      // Stops the test on a mismatch, since the loop below indexes both lists with one counter.
      ASSERT_EQ(made[l].size(), submitted[l].size()) << "list " << l;
      for (std::size_t i = 0; i < made[l].size(); ++i) {
        const RenderItem& a = made[l][i];
        const RenderItem& b = submitted[l][i];
        EXPECT_EQ(a.texture.Get(), b.texture.Get());
        EXPECT_EQ(a.color, b.color);
        // Compares bytes rather than values, so even a zero of the other sign would count as a
        // difference.
        EXPECT_EQ(0, std::memcmp(a.worldMatrix.m, b.worldMatrix.m, sizeof a.worldMatrix.m));
        EXPECT_EQ(0, std::memcmp(a.textureMatrix.m, b.textureMatrix.m, sizeof a.textureMatrix.m));
        EXPECT_EQ(a.effect.Get(), queue.GetSpriteEffect().Get());
        EXPECT_EQ(b.effect.Get(), queue.GetSpriteEffect().Get());
        EXPECT_EQ(a.mesh.Get(), queue.GetUnitQuad().Get());
        EXPECT_EQ(b.mesh.Get(), queue.GetUnitQuad().Get());
        EXPECT_EQ(a.groupIndex, 0);
        EXPECT_EQ(b.groupIndex, 0);
        EXPECT_EQ(std::tuple(a.spriteQuad, a.overlay, a.ownBlend, a.primitiveType),
                  std::tuple(b.spriteQuad, b.overlay, b.ownBlend, b.primitiveType));
      }
    }
  }
}

TEST_F(QueueTest, WithoutAViewportLoopOverlayItemsAreDropped) {
  // No viewport count or index is set here, and the scene's starting values must not pass for a
  // last viewport.
  RenderItem item;
  item.spriteQuad = item.overlay = 1;
  queue.Submit(item);
  EXPECT_TRUE(queue.GetOverlayItems().empty());
}

TEST_F(QueueTest, QueuedCopiesKeepTheirReferencesUntilClear) {
  SmartPtr<Engine::Mesh> mesh = QuadMesh(false);
  {
    RenderItem item;
    item.mesh = mesh;
    item.effect = OpaqueEffect();
    item.groupIndex = 0;
    queue.Submit(item);
    // Changes the caller's item after submitting; the queued one must still say group 0, which
    // shows that Submit took a copy.
    item.groupIndex = 2;
  }
  // One reference is the local variable and one the queued copy. The effect has no local holder
  // left once the inner block ends, so its count is 1.
  EXPECT_EQ(mesh->GetReferenceCount(), 2u);
  EXPECT_EQ(queue.GetOpaqueItems()[0].groupIndex, 0);
  EXPECT_EQ(queue.GetOpaqueItems()[0].effect->GetReferenceCount(), 1u);
  queue.Clear();
  EXPECT_EQ(mesh->GetReferenceCount(), 1u);
}

TEST_F(QueueTest, OpaqueItemsAreGroupedByEffectMeshAndGroup) {
  SmartPtr<Renderer::Effect> effects[2] = {OpaqueEffect(), OpaqueEffect()};
  SmartPtr<Engine::Mesh> meshes[2] = {QuadMesh(false), QuadMesh(false)};
  // Interleaved submissions of every combination, groups 2, 0, 1 and -1.
  const int groups[] = {2, 0, -1, 1};
  for (int g : groups) {
    for (int e = 1; e >= 0; --e) {
      for (int m = 1; m >= 0; --m) {
        RenderItem item;
        item.effect = effects[e];
        item.mesh = meshes[m];
        item.groupIndex = g;
        queue.Submit(item);
      }
    }
  }
  // Group -1 names no group: filed (its list follows the effect) but drawn
  // as nothing.
  ASSERT_EQ(queue.GetOpaqueItems().size(), 16u);
  queue.Render();
  std::vector<std::pair<const float*, std::uint32_t>> drawn;
  // The vertex pointer identifies the mesh, because each mesh has its own position array.
  for (const auto& d : renderer.draws) drawn.emplace_back(d.vertices, d.first);
  // Of the 4 groups x 2 effects x 2 meshes = 16 items, the 4 with group -1 draw nothing.
  ASSERT_EQ(drawn.size(), 12u);
  // Runs of one effect: 3 draws per mesh, meshes not interleaved, groups
  // ascending within a mesh (group 0 = 0..3, 1 = 0..1, 2 = 2..3).
  for (std::size_t run = 0; run < 4; ++run) {
    // Each run is three draws of one mesh; run 3, for example, covers draws 9 to 11. Which effect
    // or mesh comes first is left open.
    const float* mesh = drawn[run * 3].first;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(drawn[run * 3 + k].first, mesh);
    EXPECT_EQ(renderer.draws[run * 3].last, 3u);
    EXPECT_EQ(renderer.draws[run * 3 + 1].last, 1u);
    EXPECT_EQ(renderer.draws[run * 3 + 2].first, 2u);
  }
  // An item with group 5 must sort before one with group -1, as if the index were compared
  // unsigned. Items that name no group therefore end up behind the others of their mesh.
  EXPECT_TRUE(RenderQueue::CompareOpaque(
      [&] {
        RenderItem a;
        a.effect = effects[0];
        a.mesh = meshes[0];
        a.groupIndex = 5;
        return a;
      }(),
      [&] {
        RenderItem b;
        b.effect = effects[0];
        b.mesh = meshes[0];
        b.groupIndex = -1;
        return b;
      }()));
  queue.Clear();
}

TEST_F(QueueTest, BlendedItemsAreDrawnInAscendingWorldZ) {
  // Neither ascending nor descending, so drawing in submission order or in its reverse would both
  // fail.
  const float zs[] = {5.0f, -3.0f, 0.0f};
  for (float z : zs) {
    queue.SubmitSprite(false, nullptr, Math::Color(1, 1, 1, 1), Math::TranslationMatrix(0, 0, z), Math::Matrix4x4());
  }
  queue.Render();
  ASSERT_EQ(renderer.draws.size(), 3u);
  // Element 14 is the z part of the translation, the value that sorted items are ordered by.
  EXPECT_EQ(renderer.draws[0].world.m[14], -3.0f);
  EXPECT_EQ(renderer.draws[1].world.m[14], 0.0f);
  EXPECT_EQ(renderer.draws[2].world.m[14], 5.0f);
  for (const auto& d : renderer.draws) EXPECT_TRUE(d.blending);
  queue.Clear();
}

// Blended sprites (three textures), lines and meshes of one blended effect,
// with many equal depths: the queue must draw them in the order std::sort
// gives copies of the items, each draw seeing its own texture and states,
// with one Begin and End per run of one effect and texture.
TEST_F(QueueTest, SortedItemsDrawInStdSortOrderAndRunsShareOnePass) {
  SmartPtr<Renderer::ITexture> textures[3] = {new EngineTest::FakeTexture(), new EngineTest::FakeTexture(),
                                              new EngineTest::FakeTexture()};
  SmartPtr<Renderer::Effect> blended = Renderer::CreateDefaultEffect();
  SmartPtr<Engine::Mesh> mesh = QuadMesh(false);
  enum Kind { kSprite, kLine, kMesh };
  std::vector<RenderItem> submitted;
  std::vector<Kind> kinds;
  for (int i = 0; i < 90; ++i) {
    RenderItem item;
    // In every nine items the fifth is a line, the eighth a mesh and the rest sprites: 70 sprites,
    // 10 lines and 10 meshes out of 90.
    const Kind kind = i % 9 == 4 ? kLine : i % 9 == 7 ? kMesh : kSprite;
    if (kind == kSprite) {
      item.spriteQuad = 1;
      // The texture changes after every four submissions, so items 0 to 3 use the first and items
      // 4 to 7 the second.
      item.texture = textures[(i / 4) % 3];
    } else if (kind == kLine) {
      item.vertices = points;
      item.vertexCount = 2;
      item.primitiveType = Renderer::kLines;
    } else {
      item.mesh = mesh;
      item.effect = blended;
      item.groupIndex = i % 3;
    }
    // Five depths only; x tells the items apart.
    item.worldMatrix = Math::TranslationMatrix(static_cast<float>(i), 0, static_cast<float>((i * 7) % 5));
    item.color = Math::Color(static_cast<float>(i) / 90.0f, 0, 0, 1);
    queue.Submit(item);
    submitted.push_back(item);
    kinds.push_back(kind);
  }
  // The reference: the items' own copies sorted by depth.
  std::vector<std::size_t> expected(submitted.size());
  {
    std::vector<RenderItem> copies = submitted;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      // The caller's copies are compared by their depth field, so it is filled by hand from the
      // world matrix.
      copies[i].depth = copies[i].worldMatrix.m[14];
      copies[i].groupIndex = static_cast<std::int32_t>(i);  // marks the copy; the comparator ignores it
    }
    // std::sort is not stable, so the order among equal depths depends on the algorithm and the
    // starting order. The copies therefore start in submission order, and a stable sort in the
    // queue could give a different result.
    std::sort(copies.begin(), copies.end(), RenderQueue::CompareDepth);
    for (std::size_t k = 0; k < copies.size(); ++k) expected[k] = static_cast<std::size_t>(copies[k].groupIndex);
  }

  // Drops whatever was logged before, so the counts below belong to Render alone.
  renderer.ClearLog();
  queue.Render();
  ASSERT_EQ(renderer.draws.size(), expected.size());
  std::size_t runs = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    const std::size_t i = expected[k];
    const EngineTest::DrawRecord& draw = renderer.draws[k];
    // The x translation is unique to each item, so a matching matrix proves that the right item
    // was drawn.
    EXPECT_EQ(draw.world, submitted[i].worldMatrix);
    EXPECT_EQ(draw.color, submitted[i].color);
    EXPECT_TRUE(draw.blending);
    EXPECT_FALSE(draw.depthWrite);
    const Kind kind = kinds[i];
    // Lines and meshes must see no texture, which would fail if a sprite's binding leaked out of
    // its run.
    EXPECT_EQ(draw.texture, kind == kSprite ? submitted[i].texture.Get() : nullptr);
    // The shared sprite quad has indices, while the points and the test mesh do not.
    EXPECT_EQ(draw.indexed, kind == kSprite);
    EXPECT_EQ(draw.primitiveType, kind == kLine ? Renderer::kLines : Renderer::kTriangles);
    if (kind == kMesh) {
      EXPECT_EQ(draw.vertices, &mesh->Positions()[0].x);
    } else if (kind == kLine) {
      EXPECT_EQ(draw.vertices, &points[0].x);
    }
    // Each kind has its own effect here, so a change of kind is a change of effect. Two
    // neighbouring meshes with different groups still belong to one run.
    const bool startsRun = k == 0 || kinds[expected[k - 1]] != kind ||
                           submitted[expected[k - 1]].texture.Get() != submitted[i].texture.Get();
    runs += startsRun;
  }
  // Every effect here sets the blending state: one read per Begin, and one
  // write per Apply and per End.
  EXPECT_EQ(renderer.CountOf("GetAlphaBlendingState"), runs);
  EXPECT_EQ(renderer.CountOf("SetAlphaBlendingState"), 2 * runs);
  // Makes sure at least two neighbours shared a pass; otherwise the counts above would not show
  // any sharing.
  EXPECT_LT(runs, expected.size());
  // Everything is put back as it was.
  EXPECT_FALSE(renderer.blending.enabled);
  EXPECT_TRUE(renderer.depth.writeEnabled);
  EXPECT_FALSE(renderer.textures[0]);
  EXPECT_EQ(renderer.vertexArray, nullptr);
  EXPECT_EQ(renderer.indexArray, nullptr);
  queue.Clear();
}

TEST(QueueDepthOrder, KeptOrderIsAlwaysTheOneStdSortGives) {
  // Frame after frame of depths, each order checked against std::sort's of
  // those depths: runs of equal depths (whose order std::sort leaves in no
  // simple state), the same depths again, one changed, zeros of both signs,
  // numbers that are not, and lists that grow, shrink and empty.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto equal = [](std::size_t n, float depth) { return std::vector<float>(n, depth); };
  std::vector<float> mixed(300);
  for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<float>((i * 7) % 5);
  std::vector<float> mixedOneMoved = mixed;
  // Entry 150 was 0, as 1050 divides evenly by 5, and now falls between the 2s and the 3s.
  mixedOneMoved[150] = 2.5f;
  std::vector<float> signedZeros = equal(200, 0.0f);
  // Both zeros compare equal but differ in their bits, so an order kept from the previous frame
  // has to suit the comparison and not the bit pattern.
  for (std::size_t i = 0; i < signedZeros.size(); i += 3) signedZeros[i] = -0.0f;
  std::vector<float> withNan = mixed;
  withNan[10] = nan;
  // The sequence matters, since one DepthOrder lives through all frames. A repeated frame meets
  // the state left by its twin, and a changed one must not inherit the old order.
  const std::vector<std::vector<float>> frames = {
      equal(1000, 0.0f), equal(1000, 0.0f), equal(999, 0.0f), equal(1000, 0.0f), mixed, mixed, mixedOneMoved,
      mixed, signedZeros, equal(200, 0.0f), signedZeros, withNan, withNan, {}, {}, equal(40, 3.0f), equal(40, -1.0f),
  };
  Engine::Internal::DepthOrder order;
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    const std::vector<float>& depths = frames[frame];
    // Hands out room for that many depths, to be filled before Sort is called. Sort returns
    // indices into them, not the depths themselves.
    float* out = order.Depths(depths.size());
    std::copy(depths.begin(), depths.end(), out);
    const std::vector<std::uint32_t>& sorted = order.Sort();
    std::vector<std::uint32_t> expected(depths.size());
    for (std::uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::sort(expected.begin(), expected.end(),
              [&depths](std::uint32_t a, std::uint32_t b) { return depths[a] < depths[b]; });
    EXPECT_EQ(sorted, expected) << "frame " << frame;
    // Order gives access to the very vector that Sort returned, not to a copy.
    EXPECT_EQ(&order.Order(), &sorted);
  }
}

TEST_F(QueueTest, LineItemsUseTheLineEffectAndOwnBlendItemsTheirFactors) {
  RenderItem line;
  line.vertices = points;
  line.vertexCount = 2;
  line.primitiveType = 1;
  line.effect = Renderer::CreateSpriteEffect();  // ignored for lines
  line.color = Math::Color(0.5f, 0.25f, 1, 1);
  queue.Submit(line);
  RenderItem particles;
  particles.mesh = QuadMesh(false);
  // With its own blend set, the item brings the two factors that must show up in its draw record.
  particles.ownBlend = 1;
  particles.sourceBlend = Renderer::kBlendOne;
  particles.destinationBlend = Renderer::kBlendOne;
  particles.groupIndex = 0;
  // This item is submitted second and lies at depth 1, yet it is expected first, because the
  // opaque list is drawn before the sorted one.
  particles.worldMatrix = Math::TranslationMatrix(0, 0, 1);
  SmartPtr<Renderer::ITexture> texture = new EngineTest::FakeTexture();
  particles.texture = texture;
  queue.Submit(particles);  // no effect: the particle effect stands in
  queue.Render();
  // The particles' group is opaque: they come before the sorted line.
  ASSERT_EQ(renderer.draws.size(), 2u);
  // The call name tells the paths apart: a mesh group is drawn as a range, and a mesh-less line
  // item by its vertex count.
  EXPECT_STREQ(renderer.draws[0].call, "DrawRange");
  EXPECT_EQ(renderer.draws[0].sourceBlend, static_cast<std::uint32_t>(Renderer::kBlendOne));
  EXPECT_EQ(renderer.draws[0].destinationBlend, static_cast<std::uint32_t>(Renderer::kBlendOne));
  EXPECT_EQ(renderer.draws[0].texture, texture.Get());
  EXPECT_STREQ(renderer.draws[1].call, "Draw");
  EXPECT_EQ(renderer.draws[1].color, line.color);
  EXPECT_EQ(renderer.draws[1].count, 2u);
  EXPECT_FALSE(renderer.draws[1].indexed);
  // Every pass leaves the renderer's states and texture as it found them.
  EXPECT_FALSE(renderer.blending.enabled);
  // The pass used kBlendOne as source, so finding the initial factor again shows that the whole
  // state was restored and not just the enabled flag.
  EXPECT_EQ(renderer.blending.source, static_cast<std::uint32_t>(Renderer::kBlendSourceAlpha));
  EXPECT_TRUE(renderer.depth.writeEnabled);
  EXPECT_FALSE(renderer.textures[0]);
  queue.Clear();
}

TEST_F(QueueTest, TheSpriteEffectKeepsTheLastSpritesTexture) {
  SmartPtr<Renderer::ITexture> texture = new EngineTest::FakeTexture();
  queue.SubmitSprite(false, texture, Math::Color(1, 1, 1, 1), Math::Matrix4x4(), Math::Matrix4x4());
  queue.Render();
  queue.Clear();
  // The effect still holds the texture after Render and Clear, so the sprite effect keeps that
  // texture alive beyond the queued item. The effect is asked with 1 here, while the draw record
  // reads the renderer's unit 0.
  EXPECT_EQ(queue.GetSpriteEffect()->GetTexture(1).Get(), texture.Get());
  EXPECT_EQ(renderer.draws.at(0).texture, texture.Get());
}

TEST_F(QueueTest, BackgroundsComeFirstAndShareWhatTheirNeighboursSet) {
  SmartPtr<Renderer::ITexture> texture = new EngineTest::FakeTexture();
  Engine::TextRenderContext none;  // no texture: ignored
  queue.AddBackground(none);
  EXPECT_TRUE(queue.GetBackgrounds().empty());
  // Submitted ahead of the backgrounds, yet it must be drawn after both of them.
  queue.SubmitSprite(false, nullptr, Math::Color(1, 1, 1, 1), Math::Matrix4x4(), Math::Matrix4x4());
  SmartPtr<Engine::Viewport> viewport = new Engine::Viewport(0, 0, 320, 240);
  viewport->SetBackgroundTexture(texture);
  // No queue is passed, so the viewport's quad goes to the current queue, the one owned by this
  // fixture's scene. The second call adds a second, equal quad instead of replacing the first.
  viewport->SubmitBackground();
  viewport->SubmitBackground();
  ASSERT_EQ(queue.GetBackgrounds().size(), 2u);
  const Engine::TextRenderContext& quad = queue.GetBackgrounds()[0];
  // The corner opposite the origin takes the viewport's size, and its texture coordinate (1, 1)
  // stretches the texture once over the whole area.
  EXPECT_EQ(quad.corners[2], Math::Vector3D(320, 240, 0));
  EXPECT_EQ(quad.texCoords[2], Math::Vector2D(1, 1));
  EXPECT_EQ(quad.effect.Get(), queue.GetBackgroundEffect().Get());

  renderer.ClearLog();
  queue.Render();
  ASSERT_EQ(renderer.draws.size(), 3u);
  EXPECT_EQ(renderer.draws[0].texture, texture.Get());
  EXPECT_EQ(renderer.draws[1].texture, texture.Get());
  EXPECT_EQ(renderer.draws[2].texture, nullptr);  // the sprite, after both
  // One texture bind, one Begin (reads), one End (writes) for the pair.
  std::size_t binds = 0, sets = 0, gets = 0, drawsSeen = 0;
  for (const char* call : renderer.calls) {
    const std::string name = call;
    if (name == "DrawRange") ++drawsSeen;
    // Leaves the loop at the second DrawRange, so only calls made before the second quad was drawn
    // are counted. Separate passes would show two binds and two state reads by then.
    if (drawsSeen >= 2) break;
    binds += name == "SetTexture";
    gets += name == "GetDepthBufferState";
    sets += name == "SetDepthBufferState";
  }
  EXPECT_EQ(binds, 1u);
  EXPECT_EQ(gets, 1u);
  EXPECT_EQ(sets, 1u);  // the pass's apply; End comes after the second quad
  // The pass must not leave a texture matrix behind for whatever is drawn next.
  EXPECT_EQ(renderer.textureMatrix, Math::IdentityMatrix());
  queue.Clear();
}

// Counts its PreRender calls, so a test can see that the queue ran this step once for a drawn
// object.
class MarkedContext : public Engine::TextRenderContext {
public:
  void PreRender() override { ++preRenders; }
  int preRenders = 0;
};

TEST_F(QueueTest, ScreenObjectsDrawInDepthOrderAfterPreRenderAndRestoreTheFrame) {
  // These values differ from the recorder's defaults, so the checks at the end can tell a real
  // restore from a reset to defaults.
  renderer.viewport = Renderer::ViewportRect{10, 10, 50, 40, 0, 1};
  renderer.scissor.enabled = true;
  renderer.scissor.x = 10;
  renderer.view = Math::TranslationMatrix(1, 1, 1);
  SmartPtr<MarkedContext> unready = new MarkedContext();
  queue.AddScreenObject(unready);  // no effect: not ready
  EXPECT_TRUE(queue.GetScreenObjects().empty());
  SmartPtr<MarkedContext> front = new MarkedContext();
  SmartPtr<MarkedContext> back = new MarkedContext();
  // The effect is what makes a context ready; without one, AddScreenObject ignores it as it did
  // the first.
  for (auto* c : {front.Get(), back.Get()}) c->effect = Renderer::CreateTextEffect();
  front->depth = 2.0f;
  front->color = Math::Color(1, 0, 0, 1);
  back->depth = 1.0f;
  back->color = Math::Color(0, 1, 0, 1);
  // The object with the larger depth is added first, so ascending depth order has to reverse the
  // two.
  queue.AddScreenObject(front);
  queue.AddScreenObject(back);
  queue.RenderScreenObjects();
  ASSERT_EQ(renderer.draws.size(), 2u);
  EXPECT_EQ(renderer.draws[0].color, back->color);
  EXPECT_EQ(renderer.draws[1].color, front->color);
  // Screen objects are drawn over the full window width of 128, not inside the 50 wide viewport
  // set above.
  EXPECT_EQ(renderer.draws[0].viewport.width, 128);
  EXPECT_EQ(front->preRenders, 1);
  // Rendering also empties the list, so screen objects must be added again for the next frame.
  EXPECT_TRUE(queue.GetScreenObjects().empty());
  EXPECT_EQ(renderer.viewport.x, 10);
  EXPECT_TRUE(renderer.scissor.enabled);
  EXPECT_EQ(renderer.view, Math::TranslationMatrix(1, 1, 1));
  // An empty list still saves and restores, and draws nothing.
  renderer.ClearLog();
  queue.RenderScreenObjects();
  EXPECT_TRUE(renderer.draws.empty());
  EXPECT_EQ(renderer.viewport.width, 50);
}

// A frame of the level loop: two viewports side by side, each with its own
// camera, a world quad and a HUD quad.
TEST_F(QueueTest, OverlayItemsReachOnlyTheLastViewportInPixelSpace) {
  SmartPtr<Engine::TransformationGroup> world = new Engine::TransformationGroup();
  SmartPtr<EngineTest::QuadNode> sprite = new EngineTest::QuadNode(10, 10, Math::Color(1, 0, 0, 1));
  SmartPtr<EngineTest::QuadNode> hud = new EngineTest::QuadNode(10, 10, Math::Color(0, 0, 1, 1));
  // Marks the node as an overlay, which sends its quad to the list drawn with the last viewport.
  hud->hudObject = 1;
  scene.AddChild(world);
  world->AddChild(sprite);
  world->AddChild(hud);
  SmartPtr<Engine::TransformationGroup> eye = new Engine::TransformationGroup();
  // The camera hangs below this group and so looks at the quads from 100 units away.
  eye->SetTransformation(Math::TranslationMatrix(0, 0, 100));
  SmartPtr<Engine::Camera> camera = new Engine::Camera(45, 0.1f, 10000);
  scene.AddChild(eye);
  eye->AddChild(camera);
  // Two halves of the 128 by 96 window, the second starting at x = 64.
  SmartPtr<Engine::Viewport> viewports[2] = {new Engine::Viewport(0, 0, 64, 96), new Engine::Viewport(64, 0, 64, 96)};
  scene.UpdateScene(0.016f);

  const Renderer::ViewportRect before = renderer.viewport;
  const Math::Matrix4x4 projectionBefore = renderer.projection;
  scene.SetViewportCount(2);
  std::vector<std::size_t> drawsPerViewport;
  for (std::uint32_t i = 0; i < 2; ++i) {
    scene.SetViewportIndex(i);
    // Cleared for each viewport, so the draw counts are per viewport and front and back refer to
    // the current one.
    renderer.ClearLog();
    scene.RenderViewport(camera, viewports[i]);
    drawsPerViewport.push_back(renderer.draws.size());
    if (i == 1) {
      const EngineTest::DrawRecord& last = renderer.draws.back();
      EXPECT_EQ(last.color, Math::Color(0, 0, 1, 1));
      EXPECT_EQ(last.viewport.width, 128);  // the whole window
      // At distance 96 / (2 tan 22.5°), about 115.88, a 45 degree view is exactly 96 units high.
      // One unit then covers one pixel of the window's height.
      EXPECT_NEAR(last.view.m[14], -96.0f / (2.0f * std::tan(22.5f * 3.14159265f / 180.0f)), 1e-3f);
      // The world quad is still drawn inside its own half; only the overlay that follows switches
      // to the whole window.
      EXPECT_EQ(renderer.draws.front().viewport.x, 64);
    }
    // Checked after each viewport and not just at the end, because the second one must start from
    // the same untouched state.
    EXPECT_EQ(renderer.viewport.x, before.x);
    EXPECT_EQ(renderer.viewport.width, before.width);
    EXPECT_FALSE(renderer.scissor.enabled);
    EXPECT_EQ(renderer.projection, projectionBefore);
    EXPECT_EQ(renderer.view, Math::IdentityMatrix());
  }
  // The first viewport draws the world quad alone, and the second draws the world quad and the HUD
  // quad.
  EXPECT_EQ(drawsPerViewport, (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(queue.GetOverlayItems().empty());
}

TEST_F(QueueTest, NodesOutsideTheFrustumSubmitNothing) {
  SmartPtr<Engine::TransformationGroup> near = new Engine::TransformationGroup();
  SmartPtr<Engine::TransformationGroup> far = new Engine::TransformationGroup();
  // From 100 units away, a 45 degree view reaches about 41 units up from its centre, so 5000 to
  // the side is far outside.
  far->SetTransformation(Math::TranslationMatrix(5000, 0, 0));
  SmartPtr<EngineTest::QuadNode> seen = new EngineTest::QuadNode(10, 10, Math::Color());
  SmartPtr<EngineTest::QuadNode> unseen = new EngineTest::QuadNode(10, 10, Math::Color());
  SmartPtr<EngineTest::QuadNode> hudFar = new EngineTest::QuadNode(10, 10, Math::Color());
  // Sits at the same far place as the unseen quad, but as an overlay it must be submitted all the
  // same.
  hudFar->hudObject = 1;
  scene.AddChild(near);
  scene.AddChild(far);
  near->AddChild(seen);
  far->AddChild(unseen);
  far->AddChild(hudFar);
  SmartPtr<Engine::Circle> circle = new Engine::Circle(5, 90);
  far->AddChild(circle);  // lines are never culled
  SmartPtr<Engine::TransformationGroup> eye = new Engine::TransformationGroup();
  eye->SetTransformation(Math::TranslationMatrix(0, 0, 100));
  SmartPtr<Engine::Camera> camera = new Engine::Camera(45, 0.1f, 1000);
  scene.AddChild(eye);
  eye->AddChild(camera);
  scene.UpdateScene(0.0f);
  // With a single viewport the current one is also the last, so the HUD quad is drawn.
  scene.SetViewportCount(1);
  renderer.ClearLog();
  scene.RenderViewport(camera, new Engine::Viewport(0, 0, 128, 96));
  EXPECT_EQ(seen->submissions, 1);
  // The node is still visited, but its submission is held back; culling thus acts between the two
  // counters.
  EXPECT_EQ(unseen->renders, 1);
  EXPECT_EQ(unseen->submissions, 0);
  EXPECT_EQ(hudFar->submissions, 1);
  EXPECT_EQ(renderer.draws.size(), 3u);  // the seen quad, the circle, the HUD quad
}

TEST_F(QueueTest, ClearBackBufferClearsTheWholeWindowAndRestores) {
  // An enabled scissor would limit a clear to its rectangle, so the scene has to lift it for the
  // call and then put back both it and the viewport.
  renderer.viewport = Renderer::ViewportRect{5, 6, 7, 8, 0, 1};
  renderer.scissor.enabled = true;
  renderer.scissor.width = 3;
  scene.ClearBackBuffer(Math::Color(1, 0, 0, 1));
  EXPECT_EQ(renderer.CountOf("ClearColorBuffer"), 1u);
  EXPECT_EQ(renderer.viewport.x, 5);
  EXPECT_EQ(renderer.viewport.height, 8);
  EXPECT_TRUE(renderer.scissor.enabled);
  EXPECT_EQ(renderer.scissor.width, 3);
}

TEST(QueueLifetime, CurrentPointersFollowTheNewestAndClearWhenItGoes) {
  RecordingRenderer renderer;
  auto* first = new Engine::SceneGraph(&renderer);
  // This is the reference that keeps the first graph alive, so resetting it at the end destroys
  // the graph.
  SmartPtr<Engine::SceneGraph> firstRef = first;
  EXPECT_EQ(Engine::SceneGraph::GetCurrent(), first);
  EXPECT_EQ(RenderQueue::GetCurrent(), &first->GetRenderQueue());
  {
    Engine::SceneGraph second(&renderer);
    // Creating a second graph makes its queue the current one, although the first still exists.
    EXPECT_EQ(RenderQueue::GetCurrent(), &second.GetRenderQueue());
    // Updating a graph makes it the current scene graph again, but the current queue stays that of
    // the second graph.
    first->UpdateScene(0.0f);
    EXPECT_EQ(Engine::SceneGraph::GetCurrent(), first);
  }
  // The second queue went; the first stays current as a scene graph only.
  EXPECT_EQ(RenderQueue::GetCurrent(), nullptr);
  EXPECT_EQ(Engine::SceneGraph::GetCurrent(), first);
  firstRef.Reset();
  EXPECT_EQ(Engine::SceneGraph::GetCurrent(), nullptr);
}

// A renderer that notes each batch it is handed and draws it one by one.
class BatchCountingRenderer : public RecordingRenderer {
public:
  // Notes the size and then forwards to the inherited handling, so every item of a batch still
  // ends up in draws. One first and last pair serves the whole batch, which is why a change of
  // mesh group has to end it.
  void DrawBatch(const Renderer::BatchDraw* draws, std::uint32_t count, std::uint32_t first,
                 std::uint32_t last) override {
    batches.push_back(count);
    RecordingRenderer::DrawBatch(draws, count, first, last);
  }
  std::vector<std::uint32_t> batches;
};

// Sprites of one texture one after another in depth order are one batch;
// a sprite of another texture, a line or a particle item between them ends
// it, and so does a mesh group change.
TEST(QueueBatches, RunsOfOneTextureAndMeshGroupReachTheRendererAsOneBatch) {
  BatchCountingRenderer renderer;
  Engine::SceneGraph scene{&renderer};
  RenderQueue& queue = scene.GetRenderQueue();
  SmartPtr<Renderer::ITexture> a = new EngineTest::FakeTexture();
  SmartPtr<Renderer::ITexture> b = new EngineTest::FakeTexture();
  Math::Vector3D points[2] = {{0, 0, 0}, {1, 1, 0}};
  // Two indexed triangles, one group each.
  SmartPtr<Engine::Mesh> mesh = new Engine::Mesh();
  for (int i = 0; i < 4; ++i) mesh->AddPosition(Math::Vector3D(static_cast<float>(i % 2), static_cast<float>(i / 2), 0));
  // The two triangles share the edge between points 1 and 2.
  for (std::uint32_t index : {0u, 1u, 2u, 2u, 1u, 3u}) mesh->AddIndex(index);
  // The ranges count index entries, not points: 0 to 2 is the first triangle and 3 to 5 the
  // second. Being transparent, both groups go to the sorted list.
  mesh->AddGroup({0, 2, -1, true});
  mesh->AddGroup({3, 5, -1, true});
  SmartPtr<Renderer::Effect> blended = Renderer::CreateDefaultEffect();
  // Kinds by depth: 'a' and 'b' sprites, 'l' a line, '0' and '1' groups of
  // the mesh.
  const std::string kinds = "aaaabbalaa0011a";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    RenderItem item;
    const char kind = kinds[i];
    if (kind == 'a' || kind == 'b') {
      item.spriteQuad = 1;
      item.texture = kind == 'a' ? a : b;
    } else if (kind == 'l') {
      item.vertices = points;
      item.vertexCount = 2;
      item.primitiveType = Renderer::kLines;
    } else {
      item.mesh = mesh;
      item.effect = blended;
      item.groupIndex = kind - '0';
    }
    // The depth is the position in the string, so the sorted order is the order of the letters.
    item.worldMatrix = Math::TranslationMatrix(0, 0, static_cast<float>(i));
    queue.Submit(item);
  }
  queue.Render();
  // Read along the string: aaaa, bb, a, then the line, which is not handed over as a batch, then
  // aa, 00, 11 and a. The batches hold 14 items, and the line makes 15.
  EXPECT_EQ(renderer.batches, (std::vector<std::uint32_t>{4, 2, 1, 2, 2, 2, 1}));
  // Every item drawn once, in depth order, each mesh item with its group's
  // range.
  ASSERT_EQ(renderer.draws.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(renderer.draws[i].world.m[14], static_cast<float>(i));
    if (kinds[i] == '0' || kinds[i] == '1') {
      // Although batched, each draw must carry the range of its own group.
      EXPECT_EQ(renderer.draws[i].first, kinds[i] == '0' ? 0u : 3u) << "item " << i;
      EXPECT_EQ(renderer.draws[i].last, kinds[i] == '0' ? 2u : 5u) << "item " << i;
    }
  }
  queue.Clear();
}

}  // namespace

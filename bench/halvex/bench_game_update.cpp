// One frame of the game's world step without a window: the level's stages
// (every object's update), the physics step, the collision pass, the
// contacts, the idle network API, the node refresh and the scene-graph
// update, drawn through a counting renderer. A realistic size (400 objects,
// a quarter of them with a collision object and a rigid body) and a stress
// size (5,000, the same quarter at the same density), so the cost per
// object shows whether the step grows linearly.
//
// Counters: median_ms and p95_ms per frame, ns_per_object (median / count),
// and node_rebuilds per frame (UpdateTransformation calls).
//
// BM_SpriteFrame is a sprite-heavy frame: 300 objects, every one with a
// collision object, drawn through a camera into a viewport. Argument 0 makes
// them plain game objects (the baseline), 1 animated sprites whose collision
// object follows the drawn frame, 2 the same sprites showing their
// collision shapes and bounding rectangles as debug lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "core/Core_Initializer.h"
#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_Viewport.h"
#include "tests/common/FakeTexture.h"
#include "halvex/Internal_EngineSet.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/engine/RecordingRenderer.h"
#include "tests/halvex/BoxActorSupport.h"

namespace {

constexpr float kSpacing = 30.0f;
constexpr float kDt = 1.0f / 60.0f;

// A game class that moves itself a little every frame, as the game's
// object classes do through the pose setters.
class Walker : public Halvex::GameObject {
public:
  void Update(float dt) override {
    phase_ += dt;
    SetPosition(GetPositionX() + 0.2f * std::sin(phase_ * 3.0f), GetPositionY());
  }

private:
  float phase_ = 0.0f;
};

struct World {
  explicit World(int objects) : renderer(1024, 768) {
    renderer.logCalls = false;
    sceneGraph = new Engine::SceneGraph(&renderer);
    physics = new Physics2D::PhysicsEngine();
    physics->SetContactListUpdate(&Halvex::Game::ContactCallback);
    physics->SetContactListUpdateData(nullptr);
    Halvex::Internal::Engines() = {&collision, physics.Get(), nullptr, &network, sceneGraph.Get()};
    Halvex::GameObject::ResetIDCounter();

    level = new Halvex::Level();
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(objects))));
    const float extent = side * kSpacing + 200.0f;
    layer->SetCollisionProperties(Math::Vector2D(-100, -100), static_cast<int>(extent), static_cast<int>(extent), 100);
    for (int i = 0; i < objects; ++i) {
      auto* object = new Walker();
      const int column = i % side, row = i / side;
      object->SetPosition(column * kSpacing, row * kSpacing);
      // Every other column of every other row: a quarter of the objects at
      // the same density whatever the size.
      if (column % 2 == 0 && row % 2 == 0) {
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->AddCollisionData(&box.actor, 0, 0);
        dynamic->SetCollisionType(1);
        for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
        object->AddCollision(dynamic, layer->GetCollisionId());
        object->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
        object->SetVelocity(Math::Vector2D(column % 4 == 0 ? 5.0f : -5.0f, 0));
      }
      layer->AddGameObject(object);
    }
    // Objects are filed; the first step starts them.
    Halvex::Game::StepWorld(*level, kDt, nullptr);
  }
  ~World() {
    level->EndGameObjects();
    level->ReleaseResources();
    level.Reset();
    Halvex::Internal::Engines() = {};
    physics.Reset();
    sceneGraph.Reset();
  }

  HalvexTest::BoxActor box;
  EngineTest::RecordingRenderer renderer;
  Core::SmartPtr<Engine::SceneGraph> sceneGraph;
  Collision2D::CollisionEngine collision;
  Core::SmartPtr<Physics2D::PhysicsEngine> physics;
  Halvex::HvxNet network;
  Core::SmartPtr<Halvex::Level> level;
};

void BM_GameStep(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world(objects);
  std::vector<double> frameMs;
  std::uint64_t rebuilds = 0;
  for (auto _ : state) {
    const std::uint64_t before = Halvex::GameObject::GetTransformationRebuildCount();
    const auto start = std::chrono::steady_clock::now();
    Halvex::Game::StepWorld(*world.level, kDt, nullptr);
    const auto end = std::chrono::steady_clock::now();
    rebuilds += Halvex::GameObject::GetTransformationRebuildCount() - before;
    frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  const double median = frameMs[frameMs.size() / 2];
  const double p95 = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["ns_per_object"] = median * 1e6 / objects;
  state.counters["node_rebuilds"] = static_cast<double>(rebuilds) / static_cast<double>(frameMs.size());
}

BENCHMARK(BM_GameStep)->Arg(400)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Two animations of four frames; each frame of the actor is a box of its
// own size, so the collision shapes change with the drawn frame.
struct AnimatedActor {
  Collision2D::CollisionFrame frames[2][4];
  Collision2D::CollisionAnimation animations[2];
  Collision2D::CollisionActor actor;
  AnimatedActor() {
    for (int a = 0; a < 2; ++a) {
      for (int f = 0; f < 4; ++f) {
        const float h = 8.0f + static_cast<float>(a * 4 + f);
        Collision2D::CollisionFrame& frame = frames[a][f];
        frame.SetBoundingRectangle(Collision2D::HvxRect(h, -h, h, -h), true);
        const Math::Vector2D bl(-h, -h), br(h, -h), tr(h, h), tl(-h, h);
        frame.AddLineSegment(bl, br, 1, true);
        frame.AddLineSegment(br, tr, 2, true);
        frame.AddLineSegment(tr, tl, 3, true);
        frame.AddLineSegment(tl, bl, 4, true);
        animations[a].AddCollisionFrame(&frame);
      }
      actor.AddCollisionAnimation(&animations[a]);
    }
  }
  ~AnimatedActor() {
    for (auto& animation : animations) animation.frames.clear();
    actor.animations.clear();
  }
};

class WalkingSprite : public Halvex::Sprite {
public:
  explicit WalkingSprite(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
      : Halvex::Sprite(animations) {}
  void Update(float dt) override {
    phase_ += dt;
    SetPosition(GetPositionX() + 0.2f * std::sin(phase_ * 3.0f), GetPositionY());
    // Turn round now and then, as walkers do.
    SetFlipHorizontal(std::sin(phase_ * 0.5f) < 0.0f);
  }

private:
  float phase_ = 0.0f;
};

// Counts the draw calls that reach the renderer.
class CountingRenderer : public EngineTest::RecordingRenderer {
public:
  using EngineTest::RecordingRenderer::RecordingRenderer;
  void Draw(std::uint32_t count) override {
    ++drawCalls;
    EngineTest::RecordingRenderer::Draw(count);
  }
  void DrawRange(std::uint32_t first, std::uint32_t last) override {
    ++drawCalls;
    EngineTest::RecordingRenderer::DrawRange(first, last);
  }
  std::uint64_t drawCalls = 0;
};

struct SpriteWorld {
  SpriteWorld(int objects, int kind) : renderer(1024, 768) {
    renderer.logCalls = false;
    sceneGraph = new Engine::SceneGraph(&renderer);
    Halvex::Internal::Engines() = {&collision, nullptr, nullptr, &network, sceneGraph.Get()};
    Halvex::GameObject::ResetIDCounter();
    level = new Halvex::Level();
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(objects))));
    const float extent = side * kSpacing + 200.0f;
    layer->SetCollisionProperties(Math::Vector2D(-100, -100), static_cast<int>(extent), static_cast<int>(extent), 100);
    Core::SmartPtr<Renderer::ITexture> picture = new HalvexTest::FakeTexture(128, 64, "walk.png");
    for (int i = 0; i < objects; ++i) {
      Halvex::GameObject* object = nullptr;
      if (kind == 0) {
        object = new Walker();
      } else {
        std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> animations;
        for (int a = 0; a < 2; ++a) {
          // Different delays per sprite, so frames do not all turn at once.
          const float delay = 0.05f + 0.01f * static_cast<float>((i + a) % 7);
          animations.push_back(new Halvex::SpriteAnimation(picture, 4, 2, {delay, delay, delay, delay}));
        }
        auto* sprite = new WalkingSprite(animations);
        sprite->SetCollisionActorIndex(0);
        sprite->SetCurrentAnimationIndex(static_cast<std::uint32_t>(i % 2), true);
        sprite->Play(true);
        if (kind == 2) {
          sprite->SetVisibleCollisionData(true);
          sprite->SetVisibleBoundingRectangle(true);
        }
        object = sprite;
      }
      const int column = i % side, row = i / side;
      object->SetPosition(column * kSpacing, row * kSpacing);
      auto* dynamic = new Collision2D::DynamicObject();
      dynamic->AddCollisionData(&actor.actor, 0, 0);
      dynamic->SetCollisionType(1);
      for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
      object->AddCollision(dynamic, layer->GetCollisionId());
      layer->AddGameObject(object);
    }
    eye = new Engine::TransformationGroup();
    eye->SetTransformation(Math::TranslationMatrix(extent / 2, extent / 2, 800));
    camera = new Engine::Camera(90, 0.1f, 10000);
    sceneGraph->AddChild(eye);
    eye->AddChild(camera);
    viewport = new Engine::Viewport(0, 0, 1024, 768);
    // Culling reads the current scene graph's frustum.
    sceneGraph->UpdateScene(0.0f);
    // Objects are filed; the first steps start them and make the debug lines.
    for (int i = 0; i < 3; ++i) Step();
    renderer.drawCalls = 0;
  }
  ~SpriteWorld() {
    level->EndGameObjects();
    level->ReleaseResources();
    level.Reset();
    Halvex::Internal::Engines() = {};
    sceneGraph.Reset();
  }
  void Step() {
    Halvex::Game::StepWorld(*level, kDt, nullptr);
    sceneGraph->RenderViewport(camera, viewport);
  }

  AnimatedActor actor;
  CountingRenderer renderer;
  Core::SmartPtr<Engine::SceneGraph> sceneGraph;
  Collision2D::CollisionEngine collision;
  Halvex::HvxNet network;
  Core::SmartPtr<Halvex::Level> level;
  Core::SmartPtr<Engine::TransformationGroup> eye;
  Core::SmartPtr<Engine::Camera> camera;
  Core::SmartPtr<Engine::Viewport> viewport;
};

void BM_SpriteFrame(benchmark::State& state) {
  constexpr int kObjects = 300;
  SpriteWorld world(kObjects, static_cast<int>(state.range(0)));
  std::vector<double> frameMs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.Step();
    const auto end = std::chrono::steady_clock::now();
    frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  const double median = frameMs[frameMs.size() / 2];
  state.counters["best_ms"] = frameMs.front();
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.counters["ns_per_object"] = median * 1e6 / kObjects;
  state.counters["draws_per_frame"] =
      static_cast<double>(world.renderer.drawCalls) / static_cast<double>(frameMs.size());
  state.counters["layer_objects"] = static_cast<double>(world.level->GetLayer(0u)->GetGameObjectsCount());
}

BENCHMARK(BM_SpriteFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
